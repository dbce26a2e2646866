#include "game/states/star_state.h"

#include "game/g_const.h"

namespace game {

void StarState::InitializeState() {}
void StarState::UninitializeState() {}
std::string StarState::Name() const { return GConst::StateKey::Star; }
void StarState::OnStateEnter(const std::any& usrData) {
    // Anything but a StarStateArg is not a level to play.
    if (const auto* arg = std::any_cast<StarStateArg>(&usrData)) {
        _lastArg = *arg;
        _hasArg = true;
    }
}
void StarState::OnStateLeave() {}
void StarState::OnStateChanged(const std::string&, const std::string&, const std::any&) {}

}  // namespace game
