// The settings, rating, redeem-code, guide and advert windows' pictures for the
// documentation, written only on request (MT_SCREENSHOT_DIR).

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_field.h"
#include "engine/render/texture.h"
#include "game/systems/guide/guide_sys.h"
#include "game/systems/guide/ui_guide_pop_up.h"
#include "game/systems/sdk/sdk_service.h"
#include "game/systems/sdk/ui_ad_simulator.h"
#include "game/systems/setting/setting_sys.h"
#include "game/systems/setting/ui_cd_key_pop_up.h"
#include "game/systems/setting/ui_rate_pop_up.h"
#include "game/systems/setting/ui_setting_pop_up.h"
#include "tests/game/systems/award/picture_fixture.h"
#include "tests/game/systems/sdk/wnd_taps.h"

namespace game::testing {
namespace {

// Adds a save that waits for the window to settle and a tap that drops its result; a control that
// cannot be found still fails the test, since TapOn records the failure itself.
class Meta2PictureTest : public PictureSysTest {
protected:
    void Save(const std::string& name) {
        Frames(30);  // the pop-in is over
        SaveFrame(name);
    }
    void Tap(const ui::UIWndClass* wnd, const std::string& path) {
        WndTaps::TapOn(wnd, path, [this] { Frames(1); });
    }
};

TEST_F(Meta2PictureTest, WrittenWithTheScreenshots) {
    if (PictureDir().empty()) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    SettingSys* setting = fw::SysMgr::GetInstance()->Create<SettingSys>();
    GuideSys* guide = fw::SysMgr::GetInstance()->Create<GuideSys>();
    SettingEventArg fromLevel;
    // Shows the back-to-lobby button in the picture, as when the settings are opened from a level.
    fromLevel.BackLobby = true;
    Send(EventId::ShowSetting, &fromLevel);
    Save("setting_pop_up.png");
    Tap(setting->SettingPopUp(), "Panel/GoRate");
    // Four stars leave the window open for its picture; a fifth would close it and open the rating
    // page.
    Tap(setting->RatePopUp(), "Panel/Stars/S4");
    Save("rate_pop_up.png");
    Tap(setting->RatePopUp(), "Panel/Close");
    // Going to the rating window closed the settings, so they have to be opened again to reach the
    // redeem-code door.
    Send(EventId::ShowSetting, &fromLevel);
    Tap(setting->SettingPopUp(), "Panel/GoCdKey");
    setting->CdKeyPopUp()->Input()->SetText("MONSTER-2026");
    Save("cd_key_pop_up.png");
    Tap(setting->CdKeyPopUp(), "Panel/Close");
    Send(EventId::OpenGuide);
    Save("guide_pop_up.png");
    Tap(guide->PopUp(), "Panel/NextBtn");
    Tap(guide->PopUp(), "Panel/NextBtn");
    Save("guide_pop_up_bombs.png");
    Tap(guide->PopUp(), "Panel/CloseBtn");

    SdkService* sdk = SdkService::GetInstance();
    // The pictures need no events, so no callback is given.
    sdk->ShowAd(AdType::RewardedVideo, nullptr, "");
    Save("ad_simulator_rewarded_video.png");
    // The video has to end here, or the interstitial below would be refused, as one full-screen
    // advert runs at a time.
    Tap(sdk->Simulator()->Form(), "RVAd/CancelRV");
    sdk->ShowAd(AdType::Interstitial, nullptr, "");
    Save("ad_simulator_interstitial.png");
    Tap(sdk->Simulator()->Form(), "IntersAd/CloseInters");
    // Takes the service down while the app is still running, before the fixture ends it.
    SdkService::DestroyInstance();
}

}  // namespace
}  // namespace game::testing
