#pragma once
// The levels.

#include <any>

#include "game/states/app_state.h"
#include "game/states/star_state_arg.h"

namespace game {

class StarState : public AppState {
public:
    StarState();
    void OnStateEnter(const std::any& usrData) override;

    // The argument of the last entry, when it was a StarStateArg.
    bool HasArg() const { return _hasArg; }
    const StarStateArg& LastArg() const { return _lastArg; }

private:
    bool _hasArg = false;
    StarStateArg _lastArg;
};

}  // namespace game
