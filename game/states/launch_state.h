#pragma once
// The launch screen for two seconds, then the login; on a device where the player has never
// agreed to the privacy policy and the terms of use, the consent window first. Agreeing is
// remembered on the device; refusing closes the game.

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/schedule/i_schedule_handler.h"
#include "game/g_const.h"
#include "game/states/app_state.h"

namespace game {

class UILaunchWnd;
class UIAgreePopUp;

class LaunchState : public AppState, public fw::IScheduleHandler {
public:
    static constexpr const char* kLaunchWndPath = "Fixed/UILaunchWnd";
    // Stored setting: 1 once the player has agreed, 0 or absent before.
    static constexpr const char* kFirstLoginKey = "FirstLogin";
    static constexpr int kLaunchShowMs = 2000;

    LaunchState() : AppState(GConst::StateKey::Launch) {}
    ~LaunchState() override;

    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;
    void UninitializeState() override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    // True while the player has not agreed yet.
    static bool IsFirstLogin();
    void OnAgreePopUpAction(const std::string& key, const std::any& param);

    // The windows while they are open; none in a build without windows.
    const std::shared_ptr<UILaunchWnd>& LaunchForm() const { return _launchForm; }
    const std::shared_ptr<UIAgreePopUp>& AgreePopUp() const { return _agreePopUp; }
    // True from the end of the launch screen's time until the player answers.
    bool IsAskingConsent() const { return _askingConsent; }

private:
    void CloseWindows();
    void AskConsent();
    static void OpenPage(const std::string& url, const char* what);

    std::shared_ptr<UILaunchWnd> _launchForm;
    std::shared_ptr<UIAgreePopUp> _agreePopUp;
    std::uint32_t _launchTimer = 0;
    bool _askingConsent = false;
};

}  // namespace game
