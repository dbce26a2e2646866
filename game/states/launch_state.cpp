#include "game/states/launch_state.h"

#include "engine/core/device.h"
#include "engine/core/settings.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/schedule_mgr.h"
#include "framework/state/state_mgr.h"
#include "game/net/net_settings.h"
#if MT_HAS_UI
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch/ui_launch_wnd.h"
#include "ui/common/ui_page_opener.h"
#include "ui/wnd/ui_wnd_helper.h"
#else
namespace game {
// Stand-ins so the window pointers have complete types in builds without windows.
class UILaunchWnd {};
class UIAgreePopUp {};
}  // namespace game
#endif

namespace game {

LaunchState::~LaunchState() {
    // The timer was registered with this object as its handler, so it must not outlive the object.
    // The manager is checked first because it may already be gone at shutdown.
    if (_launchTimer != 0 && fw::ScheduleMgr::IsValidate())
        fw::ScheduleMgr::GetInstance()->RemoveTimer(_launchTimer);
    CloseWindows();
}

bool LaunchState::IsFirstLogin() { return engine::Settings::GetInt(kFirstLoginKey, 0) == 0; }

void LaunchState::OnStateEnter(const std::any&) {
    _askingConsent = false;
#if MT_HAS_UI
    // Entered twice without leaving, the screen is not stacked on itself.
    if (!_launchForm && asset::AssetMgr::IsValidate()) {
        _launchForm = ui::UIWndHelper::CreateWndClass<UILaunchWnd>(nullptr);
        if (!_launchForm)
            fw::LumLog::LogE("LaunchState: failed to open the launch screen - {0}", kLaunchWndPath);
    }
#endif
    if (!fw::ScheduleMgr::IsValidate()) return;
    fw::ScheduleMgr* schedule = fw::ScheduleMgr::GetInstance();
    // Entering again restarts the full waiting time. Without the removal the earlier timer would
    // stay pending while its id is overwritten below, and nothing could cancel it any more.
    if (_launchTimer != 0) schedule->RemoveTimer(_launchTimer);
    _launchTimer = schedule->AddTimer(kLaunchShowMs, false, this);
}

void LaunchState::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    // Only the timer started last counts. Its id is cleared before anything else happens, so the
    // OnStateLeave that follows a state change does not try to remove a timer that has already
    // fired.
    if (type != fw::ScheduleType::Timer || id != _launchTimer) return;
    _launchTimer = 0;
    if (!IsFirstLogin()) {
        fw::StateMgr::GetInstance()->ChangeState(GConst::StateKey::Login);
        return;
    }
    AskConsent();
}

void LaunchState::AskConsent() {
    // Set in builds without windows too, so an answer passed straight to OnAgreePopUpAction is
    // accepted there.
    _askingConsent = true;
#if MT_HAS_UI
    // The launch screen stays behind the consent window.
    if (!_agreePopUp && asset::AssetMgr::IsValidate()) {
        // The callback captures a bare this, which is one reason the destructor closes the windows
        // as well.
        _agreePopUp = ui::UIWndHelper::CreateWndClass<UIAgreePopUp>(
            [this](const std::string& key, const std::any& param) { OnAgreePopUpAction(key, param); });
    }
    if (!_agreePopUp) fw::LumLog::LogE("LaunchState: failed to open the consent window - Fixed/UIAgreePopUp");
#endif
}

void LaunchState::OnAgreePopUpAction(const std::string& key, const std::any&) {
    // Agree and Refuse clear the flag, so a second tap on either does nothing. Privacy and Terms
    // leave it set, and the player can read both pages before answering.
    if (!_askingConsent) return;
    if (key == "Agree") {
        _askingConsent = false;
        engine::Settings::SetInt(kFirstLoginKey, 1);
        // Stored at once: a game that dies later must not ask again.
        engine::Settings::Save();
        fw::StateMgr::GetInstance()->ChangeState(GConst::StateKey::Login);
    } else if (key == "Refuse") {
        _askingConsent = false;
        engine::Device::Quit();
    } else if (key == "Privacy") {
        OpenPage(NetSettings::Current().privacy_url, "privacy policy");
    } else if (key == "Terms") {
        OpenPage(NetSettings::Current().terms_url, "terms of use");
    }
}

void LaunchState::OpenPage(const std::string& url, const char* what) {
    // The device refuses anything but an http or https address and starts the browser
    // without a shell; the window stays either way.
    if (url.empty()) {
        fw::LumLog::LogW(std::string("LaunchState: no address of the ") + what + " page is set");
        return;
    }
#if MT_HAS_UI
    ui::UIPageOpener::Open(url);
#else
    engine::Device::OpenURL(url);
#endif
}

void LaunchState::OnStateLeave() {
    _askingConsent = false;
    if (_launchTimer != 0 && fw::ScheduleMgr::IsValidate())
        fw::ScheduleMgr::GetInstance()->RemoveTimer(_launchTimer);
    _launchTimer = 0;
    CloseWindows();
}

void LaunchState::UninitializeState() { OnStateLeave(); }

void LaunchState::CloseWindows() {
#if MT_HAS_UI
    ui::UIWndHelper::DisposeWndClass(_agreePopUp);
    ui::UIWndHelper::DisposeWndClass(_launchForm);
#else
    _agreePopUp.reset();
    _launchForm.reset();
#endif
}

}  // namespace game
