/*
 * Opens one guide window when OpenGuide is sent and disposes it when the window reports
 * "ClosePopUp" or the system shuts down. Control goes from the event to OpenPopUp, which creates
 * the window and tells it to draw its page, and comes back through the action callback to
 * OnPopUpAction.
 */
#include "game/systems/guide/guide_sys.h"

#include "framework/event/event_mgr.h"
#include "game/event_args.h"
#include "game/systems/guide/ui_guide_pop_up.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

void GuideSys::OnInitializeSys() {
    if (fw::EventMgr::IsValidate()) {
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::OpenGuide,
                                                     fw::EventHandler::Of<&GuideSys::OpenPopUp>(this));
    }
}

void GuideSys::OnUninitializeSys() {
    if (fw::EventMgr::IsValidate()) {
        fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::OpenGuide,
                                                        fw::EventHandler::Of<&GuideSys::OpenPopUp>(this));
    }
    ui::UIWndHelper::DisposeWndClass(_popUp);
}

void GuideSys::OpenPopUp(const fw::EventArg* arg) {
    (void)arg;
    // One guide at a time; a second request leaves the open one where it is.
    if (_popUp) return;
    // The callback captures this, so the window must not go on sending actions after the system is
    // gone; OnUninitializeSys disposes it.
    _popUp = ui::UIWndHelper::CreateWndClass<UIGuidePopUp>(
        [this](const std::string& key, const std::any& param) { OnPopUpAction(key, param); });
    if (_popUp) _popUp->UpdateUI("RefreshData");
}

void GuideSys::OnPopUpAction(const std::string& key, const std::any& param) {
    (void)param;
    if (key == "ClosePopUp") ui::UIWndHelper::DisposeWndClass(_popUp);
}

}  // namespace game
