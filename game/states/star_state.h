#pragma once
// The levels.

#include <any>
#include <string>

#include "framework/state/i_state.h"
#include "game/states/star_state_arg.h"

namespace game {

class StarState : public fw::IState {
public:
    void InitializeState() override;
    void UninitializeState() override;
    std::string Name() const override;
    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;
    void OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) override;

    // The argument of the last entry, when it was a StarStateArg.
    bool HasArg() const { return _hasArg; }
    const StarStateArg& LastArg() const { return _lastArg; }

private:
    bool _hasArg = false;
    StarStateArg _lastArg;
};

}  // namespace game
