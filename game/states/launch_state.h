#pragma once
// The launch screen and the first start's consent.

#include "game/g_const.h"
#include "game/states/app_state.h"

namespace game {

class LaunchState : public AppState {
public:
    LaunchState() : AppState(GConst::StateKey::Launch) {}
};

}  // namespace game
