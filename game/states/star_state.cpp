#include "game/states/star_state.h"

#include "game/g_const.h"

namespace game {

StarState::StarState() : AppState(GConst::StateKey::Star) {}

void StarState::OnStateEnter(const std::any& usrData) {
    // Anything but a StarStateArg is not a level to play.
    if (const auto* arg = std::any_cast<StarStateArg>(&usrData)) {
        _lastArg = *arg;
        _hasArg = true;
    }
}

}  // namespace game
