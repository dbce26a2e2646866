#include "tools/bot/spender_policy.h"

#include "game/star/board/star_game.h"

namespace tools {

std::optional<BotAction> SpenderPolicy::Choose(const BotTurn& turn) {
    const game::LvInfo* lv = turn.Game.PlayingLv().get();
    if (lv != nullptr && turn.Props.Any() && lv->MonsterInfo.CurHp > 0) {
        BotBoard board(*lv);
        board.UseOwnDraws(turn.Rng);
        if (const auto prop = PropWorthIt(board, turn.Props, lv->MonsterInfo.CurHp, 1.0)) return prop;
    }
    return _taps.Choose(turn);
}

}  // namespace tools
