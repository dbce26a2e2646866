#include "game/states/launch_state.h"

#include "game/g_const.h"

namespace game {

void LaunchState::InitializeState() {}
void LaunchState::UninitializeState() {}
std::string LaunchState::Name() const { return GConst::StateKey::Launch; }
void LaunchState::OnStateEnter(const std::any& usrData) { (void)usrData; }
void LaunchState::OnStateLeave() {}
void LaunchState::OnStateChanged(const std::string&, const std::string&, const std::any&) {}

}  // namespace game
