#include "tools/bot/look_ahead_policy.h"

#include <algorithm>
#include <limits>

#include "game/star/board/star_game.h"
#include "game/star/star_grid_kind.h"

namespace tools {

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();
// A board's uncrushed groups count for part of their worth: they will not all be taken whole.
constexpr double kPotentialShare = 0.3;
// Before the monster is dead a star is worth this share of its hit points in damage: a
// skilled player takes one where it costs little of the win.
constexpr double kStarShareOfHp = 0.03;
// A star within reach counts for this part of a star taken.
constexpr double kReachShare = 0.5;
// A prop is worth spending only when it clearly beats tapping on.
constexpr double kPropGain = 1.25;
// The board is poor when its biggest group is this small or it offers this few moves.
constexpr int kPoorGroup = 3;
constexpr size_t kPoorMoves = 3;

}  // namespace

double LookAheadPolicy::Search(BotBoard& board, int depth, long long remaining, double starWorth) {
    return BestTap(board, depth, remaining, starWorth).Value;
}

LookAheadPolicy::Scored LookAheadPolicy::BestTap(BotBoard& board, int depth, long long remaining,
                                                 double starWorth) {
    Scored best{kNone, std::nullopt};
    const std::vector<BotBoard::Move> moves = board.Moves();
    // A locked board with the monster alive is a lost level.
    if (moves.empty()) return {remaining > 0 ? -static_cast<double>(remaining) : 0.0, std::nullopt};
    // With the monster dead only the stars are left to play for, and a star cell's group is
    // seldom among the biggest: every move is tried first.
    const size_t width = depth >= S_Depth ? (remaining <= 0 ? moves.size() : S_RootWidth) : S_NextWidth;
    for (size_t i = 0; i < moves.size() && i < width; ++i) {
        BotBoard next(board);
        const BotBoard::Outcome out = next.Tap(moves[i].Row, moves[i].Col);
        const long long left = remaining - out.Damage;
        double value =
            static_cast<double>(std::min(out.Damage, std::max(remaining, 0ll))) + starWorth * out.Stars;
        if (depth > 1) {
            value += Search(next, depth - 1, left, starWorth);
        } else if (out.Locked) {
            value -= left > 0 ? static_cast<double>(left) : 0.0;
        } else {
            value += kPotentialShare * static_cast<double>(std::min(next.Potential(), std::max(left, 0ll)));
            // A star cell left in a group that can be crushed is a star within reach.
            value += kReachShare * starWorth * next.StarsInReach();
        }
        if (value > best.Value) best = {value, BotAction::Tap(moves[i].Row, moves[i].Col)};
    }
    return best;
}

LookAheadPolicy::Scored LookAheadPolicy::BestProp(const BotBoard& board, const BotProps& props,
                                                  long long remaining, double starWorth) {
    Scored best{kNone, std::nullopt};
    const auto consider = [&](BotBoard& tried, BotAction action) {
        const double value = Search(tried, 1, remaining, starWorth);
        if (value > best.Value) best = {value, action};
    };
    const game::LvInfo& lv = board.Lv();
    for (int r = 0; r < lv.RowCount(); ++r) {
        for (int c = 0; c < lv.ColCount(); ++c) {
            const game::GridInfo* cell = lv.GetGrid(r, c);
            if (cell == nullptr || game::StarGridKind::IsUntappable(cell->CurBindCfgInfo.CfgId)) continue;
            if (props.Hammer > 0 && !game::StarGridKind::IsBomb(cell->CurBindCfgInfo.CfgId)) {
                BotBoard tried(board);
                tried.Hammer(r, c);
                consider(tried, {BotAction::Kind::Hammer, r, c, 0});
            }
            if (props.Discolor > 0) {
                const std::vector<int>& choices = cell->CurDiscolorIdArray();
                for (size_t k = 0; k < choices.size() && k < 4; ++k) {
                    BotBoard tried(board);
                    tried.Discolor(r, c, choices[k]);
                    consider(tried, {BotAction::Kind::Discolor, r, c, static_cast<int>(k)});
                }
            }
        }
    }
    if (props.Switch > 0) {
        BotBoard tried(board);
        tried.Switch();
        consider(tried, {BotAction::Kind::Switch, 0, 0, 0});
    }
    return best;
}

std::optional<BotAction> LookAheadPolicy::Choose(const BotTurn& turn) {
    const game::LvInfo* lv = turn.Game.PlayingLv().get();
    if (lv == nullptr) return std::nullopt;
    BotBoard board(*lv);
    board.UseOwnDraws(turn.Rng);
    const long long remaining = lv->MonsterInfo.CurHp;
    // Star levels only decide between lines that do the same damage, until the monster is dead.
    const double starWorth = remaining > 0 ? kStarShareOfHp * lv->MonsterInfo.CfgHp : 1000.0;
    const Scored tap = BestTap(board, S_Depth, remaining, starWorth);
    if (const auto prop = PropWorthIt(board, turn.Props, remaining, starWorth)) return prop;
    return tap.Action;
}

std::optional<BotAction> LookAheadPolicy::PropWorthIt(BotBoard& board, const BotProps& props,
                                                      long long remaining, double starWorth) {
    if (remaining <= 0 || !props.Any()) return std::nullopt;
    const std::vector<BotBoard::Move> moves = board.Moves();
    const bool poor = moves.size() <= kPoorMoves || moves.front().Size <= kPoorGroup;
    if (!poor) return std::nullopt;
    // Both sides judged one tap deep, so the prop's line and the plain line compare alike.
    const double plain =
        moves.empty() ? -static_cast<double>(remaining) : Search(board, 1, remaining, starWorth);
    const Scored prop = BestProp(board, props, remaining, starWorth);
    if (prop.Action && prop.Value > (plain >= 0 ? plain * kPropGain : plain * (2.0 - kPropGain)) + 1.0)
        return prop.Action;
    return std::nullopt;
}

}  // namespace tools
