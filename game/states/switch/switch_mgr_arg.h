#pragma once
// Where the transition curtain leads: the state to change to, and the level to play when that
// state is the level state.

#include <string>

#include "game/states/star_state_arg.h"

namespace game {

struct SwitchMgrArg {
    std::string TargetStateKey;
    game::StarStateArg StarStateArg;
};

}  // namespace game
