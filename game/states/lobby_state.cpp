#include "game/states/lobby_state.h"

#include "game/g_const.h"

namespace game {

void LobbyState::InitializeState() {}
void LobbyState::UninitializeState() {}
std::string LobbyState::Name() const { return GConst::StateKey::Lobby; }
void LobbyState::OnStateEnter(const std::any& usrData) { (void)usrData; }
void LobbyState::OnStateLeave() {}
void LobbyState::OnStateChanged(const std::string&, const std::string&, const std::any&) {}

}  // namespace game
