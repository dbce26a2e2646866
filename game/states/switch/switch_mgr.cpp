#include "game/states/switch/switch_mgr.h"

#include <any>

#include "framework/base/lum_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "framework/state/state_mgr.h"
#include "game/g_const.h"
#if MT_HAS_UI
#include "game/states/switch/ui_switch_pop_up.h"
#include "ui/wnd/ui_wnd_helper.h"
#else
namespace game {
// Without windows the curtain is only its timers.
class UISwitchPopUp {};
}  // namespace game
#endif

namespace game {

void SwitchMgr::Uninitialize() {
    fw::ExtIScheduleHandler::RemoveTimer(this);
    _closeTimer = _openTimer = 0;
    ClosePopUp();
}

bool SwitchMgr::OpenPopUp(const SwitchMgrArg& usrData) {
    if (_openTimer != 0) {
        // The state has changed already and the curtain is opening over it: the new change
        // starts from a fresh curtain.
        fw::ExtIScheduleHandler::RemoveTimer(this, _openTimer);
        _openTimer = 0;
        ClosePopUp();
    }
    if (_closeTimer != 0) {
        fw::LumLog::LogW("SwitchMgr: already closing towards " + _arg.TargetStateKey + ", " +
                         usrData.TargetStateKey + " ignored");
        return false;
    }
    _arg = usrData;
#if MT_HAS_UI
    // A curtain whose asset is missing still changes the state; it is only not seen.
    _popUp = ui::UIWndHelper::CreateWndClass<UISwitchPopUp>(nullptr);
#endif
    _closeTimer = fw::ExtIScheduleHandler::AddTimer(this, S_CloseMs, false);
    if (_closeTimer == 0) {
        // No scheduler: nothing would ever fire, so change at once rather than never.
        ChangeState();
        ClosePopUp();
    }
    return true;
}

void SwitchMgr::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type != fw::ScheduleType::Timer || id == 0) return;
    if (id == _closeTimer) {
        _closeTimer = 0;
#if MT_HAS_UI
        if (_popUp) _popUp->UpdateUI(UISwitchPopUp::kOpenKey);
#endif
        _openTimer = fw::ExtIScheduleHandler::AddTimer(this, S_OpenMs, false);
        ChangeState();
    } else if (id == _openTimer) {
        _openTimer = 0;
        ClosePopUp();
    }
}

void SwitchMgr::ChangeState() {
    fw::StateMgr* states = fw::StateMgr::IsValidate() ? fw::StateMgr::GetInstance() : nullptr;
    if (states == nullptr) return;
    if (_arg.TargetStateKey == GConst::StateKey::Star) {
        states->ChangeState(_arg.TargetStateKey, std::any(_arg.StarStateArg));
    } else {
        states->ChangeState(_arg.TargetStateKey);
    }
}

void SwitchMgr::ClosePopUp() {
#if MT_HAS_UI
    ui::UIWndHelper::DisposeWndClass(_popUp);
#endif
    _popUp.reset();
}

}  // namespace game
