/*
 * Taps the place the tap script rates best, never spends a prop, and answers none without such a
 * place.
 */
#include "tools/bot/greedy_policy.h"

#include "game/star/board/star_tap_script.h"

namespace tools {

std::optional<BotAction> GreedyPolicy::Choose(const BotTurn& turn) {
    const auto place = game::StarTapScript::BestPlace(turn.Game);
    if (!place) return std::nullopt;
    return BotAction::Tap(place->first, place->second);
}

}  // namespace tools
