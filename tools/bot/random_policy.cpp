/*
 * Lists every cell with a non-empty selection as its own entry and draws one uniformly with the
 * turn's generator.
 */
#include "tools/bot/random_policy.h"

#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"

namespace tools {

std::optional<BotAction> RandomPolicy::Choose(const BotTurn& turn) {
    game::StarDesk* desk = turn.Game.Desk();
    if (desk == nullptr || desk->Lv() == nullptr) return std::nullopt;
    std::vector<BotAction> places;
    for (int r = 0; r < desk->RowCnt(); ++r)
        for (int c = 0; c < desk->ColCnt(); ++c)
            if (desk->SelectionSize(r, c) > 0) places.push_back(BotAction::Tap(r, c));
    // Must come before the draw: with no places, size() - 1 would wrap to a huge upper bound.
    if (places.empty()) return std::nullopt;
    std::uniform_int_distribution<size_t> pick(0, places.size() - 1);
    return places[pick(turn.Rng)];
}

}  // namespace tools
