#include "game/states/login_state.h"

#include "game/g_const.h"

namespace game {

void LoginState::InitializeState() {}
void LoginState::UninitializeState() {}
std::string LoginState::Name() const { return GConst::StateKey::Login; }
void LoginState::OnStateEnter(const std::any& usrData) { (void)usrData; }
void LoginState::OnStateLeave() {}
void LoginState::OnStateChanged(const std::string&, const std::string&, const std::any&) {}

}  // namespace game
