#pragma once
// The levels: entering the state starts a visit to the level screen with the level of its
// argument, leaving it gives everything of the visit back. The settings window's way back to
// the lobby (event 11) leads through the curtain while the state is registered.

#include <any>

#include "framework/event/event_arg.h"
#include "game/states/app_state.h"
#include "game/states/star_state_arg.h"

namespace game {

class StarState : public AppState {
public:
    StarState();
    void InitializeState() override;
    void UninitializeState() override;
    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;

    void OnSettingBackLobbyEvent(const fw::EventArg* arg);

    // The argument of the last entry, when it was a StarStateArg.
    bool HasArg() const { return _hasArg; }
    const StarStateArg& LastArg() const { return _lastArg; }

private:
    bool _hasArg = false;
    bool _subscribed = false;
    StarStateArg _lastArg;
};

}  // namespace game
