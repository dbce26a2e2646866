#pragma once
// The lobby: the player, the next level and the lobby's buttons.

#include "game/g_const.h"
#include "game/states/app_state.h"

namespace game {

class LobbyState : public AppState {
public:
    LobbyState() : AppState(GConst::StateKey::Lobby) {}
};

}  // namespace game
