#pragma once
// Network check, server time and the guest login.

#include "game/g_const.h"
#include "game/states/app_state.h"

namespace game {

class LoginState : public AppState {
public:
    LoginState() : AppState(GConst::StateKey::Login) {}
};

}  // namespace game
