#pragma once
// The transition curtain between application states: the curtain window closes over the
// screen, the state changes behind it once it is shut, then it opens again and goes away.
// Login to lobby, lobby to a level and a level back to the lobby all pass through here.

#include <cstdint>
#include <memory>

#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"
#include "game/states/switch/switch_mgr_arg.h"

namespace game {

class UISwitchPopUp;

class SwitchMgr : public fw::Singleton<SwitchMgr>, public fw::IScheduleHandler {
public:
    // The closing animation of the curtain's window lasts this long; the state changes then.
    static constexpr int S_CloseMs = 1433;
    // The opening animation ("dakai"), after which the window goes.
    static constexpr int S_OpenMs = 400;

    bool Initialize() override { return true; }
    void Uninitialize() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // Closes the curtain and changes to usrData's state behind it. False (and nothing done)
    // while the curtain is closing towards a change: a second tap on the way out must not
    // change the state twice. Once the state has changed, a new request starts a new curtain.
    bool OpenPopUp(const SwitchMgrArg& usrData);

    // A change is under way (closing, or the state changed and the curtain still opening).
    bool IsSwitching() const { return _closeTimer != 0 || _openTimer != 0; }
    const SwitchMgrArg& Arg() const { return _arg; }
    // The curtain's window while it stands; none in a build without windows.
    UISwitchPopUp* PopUp() const { return _popUp.get(); }

private:
    void ChangeState();
    void ClosePopUp();

    std::shared_ptr<UISwitchPopUp> _popUp;
    SwitchMgrArg _arg;
    std::uint32_t _closeTimer = 0;
    std::uint32_t _openTimer = 0;
};

}  // namespace game
