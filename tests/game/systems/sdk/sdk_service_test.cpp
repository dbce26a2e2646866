#include "game/systems/sdk/sdk_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/data/user_info.h"
#include "game/systems/sdk/ui_ad_simulator.h"
#include "tests/game/systems/sdk/systems_fixture.h"

namespace game::testing {
namespace {

class SdkServiceTest : public SystemsTest {
protected:
    void StartGame() override {
        ASSERT_NE(nullptr, SdkService::GetInstance());
        // The boot silences the logger; these tests read its error lines.
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    }
    void StopGame() override {
        // The shutdown test has already destroyed the service when this runs, so a second
        // DestroyInstance must do no harm.
        SdkService::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
    }

    SdkService& Sdk() { return *SdkService::GetInstance(); }
    // Ask for the form each time and do not keep the pointer: it is null again once a full-screen
    // advert has ended.
    UIAdSimulator* Sim() { return Sdk().Simulator()->Form(); }
    // The handler holds this fixture, which outlives the service because TearDown ends the app
    // first.
    AdEventHandler Record() {
        return [this](AdEventType e) { events.push_back(e); };
    }

    std::vector<AdEventType> events;
};

TEST_F(SdkServiceTest, RewardedVideoRunsBehindTheBlockerAndEndsOnce) {
    struct Case {
        const char* button;
        AdEventType event;
    };
    for (const Case& c :
         {Case{"RVAd/Card/GotRV", AdEventType::GotRV}, Case{"RVAd/CancelRV", AdEventType::CloseRV}}) {
        // Both rounds write to the same list, so the first round's event must not count in the
        // second.
        events.clear();
        ASSERT_TRUE(Sdk().ShowAd(AdType::RewardedVideo, Record(), "coins"));
        EXPECT_TRUE(Sdk().IsBreakerShown());
        ASSERT_NE(nullptr, Sim());
        EXPECT_TRUE(Sim()->IsPanelShown(UIAdSimulator::ElemRVAd));
        EXPECT_FALSE(Sim()->IsPanelShown(UIAdSimulator::ElemIntersAd));
        EXPECT_FALSE(Sim()->IsPanelShown(UIAdSimulator::ElemBannerAd));
        {
            // One full-screen advert at a time.
            engine::ConsoleCapture errors;
            // The refused call must leave the running video alone: the tap below still has to find
            // its button and end it.
            EXPECT_FALSE(Sdk().ShowAd(AdType::Interstitial, Record(), ""));
            EXPECT_TRUE(errors.Contains("ShowAd Error Just One Session! Check Logic!"));
        }
        ASSERT_TRUE(TapOn(Sim(), c.button));
        // Comparing the whole list catches a second report as well as a missing one; taking the
        // reward gives GotRV and no CloseRV after it.
        EXPECT_EQ(std::vector<AdEventType>{c.event}, events) << c.button;
        EXPECT_FALSE(Sdk().IsBreakerShown());
        EXPECT_EQ(nullptr, Sim());
    }
    // The advert is over: the next one is accepted.
    EXPECT_TRUE(Sdk().ShowAd(AdType::Interstitial, Record(), ""));
}

TEST_F(SdkServiceTest, BothWaysOutOfAnInterstitialReportItsClose) {
    // The simulator has no event of its own for a click on an interstitial: a click ends the
    // advert just as the close button does, with CloseInters.
    for (const char* button : {"IntersAd/ClickInters", "IntersAd/CloseInters"}) {
        events.clear();
        ASSERT_TRUE(Sdk().ShowAd(AdType::Interstitial, Record(), ""));
        ASSERT_NE(nullptr, Sim());
        EXPECT_TRUE(Sim()->IsPanelShown(UIAdSimulator::ElemIntersAd));
        ASSERT_TRUE(TapOn(Sim(), button));
        EXPECT_EQ(std::vector<AdEventType>{AdEventType::CloseInters}, events) << button;
        EXPECT_FALSE(Sdk().IsBreakerShown());
    }
}

TEST_F(SdkServiceTest, ABannerBesideARunningVideoTakesTheCallbackAndEndsNothing) {
    std::vector<AdEventType> videoEvents;
    ASSERT_TRUE(Sdk().ShowAd(
        AdType::RewardedVideo, [&](AdEventType e) { videoEvents.push_back(e); }, ""));
    ASSERT_TRUE(Sdk().ShowAd(AdType::Banner, Record(), ""));
    ASSERT_NE(nullptr, Sim());
    EXPECT_TRUE(Sim()->IsPanelShown(UIAdSimulator::ElemBannerAd));
    EXPECT_TRUE(Sim()->IsPanelShown(UIAdSimulator::ElemRVAd));
    ASSERT_TRUE(TapOn(Sim(), "BannerAd"));
    ASSERT_TRUE(TapOn(Sim(), "BannerAd"));
    EXPECT_EQ((std::vector<AdEventType>{AdEventType::ClickedBanner, AdEventType::ClickedBanner}), events);
    EXPECT_TRUE(videoEvents.empty());
    // The full-screen advert still runs behind its blocker, and can still be ended: its end
    // goes to the callback the banner put in its place, and takes the blocker away.
    EXPECT_TRUE(Sdk().IsBreakerShown());
    ASSERT_TRUE(TapOn(Sim(), "RVAd/Card/GotRV"));
    EXPECT_EQ(AdEventType::GotRV, events.back());
    EXPECT_FALSE(Sdk().IsBreakerShown());
    EXPECT_EQ(nullptr, Sim());
    EXPECT_TRUE(Sdk().ShowAd(AdType::Interstitial, Record(), ""));
}

TEST_F(SdkServiceTest, TheBlockerStopsTapsOnWhatIsUnderIt) {
    ASSERT_TRUE(Sdk().ShowAd(AdType::Banner, Record(), ""));
    ASSERT_TRUE(TapOn(Sim(), "BannerAd"));
    EXPECT_EQ(1u, events.size());
    Sdk().ShowAdBreaker(true);
    // TapOn returns true once the press has been sent, whether or not the control reacted. The
    // unchanged count below is what proves that the blocker took the tap.
    ASSERT_TRUE(TapOn(Sim(), "BannerAd"));
    EXPECT_EQ(1u, events.size());
    Sdk().ShowAdBreaker(false);
    EXPECT_FALSE(Sdk().IsBreakerShown());
}

TEST_F(SdkServiceTest, AnswersEverythingElseLocally) {
    EXPECT_EQ(AdStatusType::Readied, Sdk().GetAdStatus(AdType::RewardedVideo, "any"));
    EXPECT_EQ("", Sdk().GetAdPlacementByAdTypeAndSource(AdType::Banner, AdNetWorkSource::Unknown));
    EXPECT_EQ("ISOfferWall", Sdk().GetOfferWallAdPlacementByType(AdOfferwallType::ISOfferWall));
    EXPECT_EQ("FyberOfferWall", Sdk().GetOfferWallAdPlacementByType(AdOfferwallType::FyberOfferWall));
    EXPECT_EQ("Cnt", Sdk().GetOfferWallAdPlacementByType(AdOfferwallType::Cnt));
    EXPECT_EQ(0, Sdk().GetOfferWallRewardCreditedValue("x"));
    EXPECT_EQ("cn", Sdk().GetSdkCountryCode());
    EXPECT_EQ("000", Sdk().GetSdkChannel());
    EXPECT_TRUE(Sdk().GetSdkTrackerIsReady());
    EXPECT_TRUE(Sdk().GetIsRemoteCfgReady());
    {
        engine::ConsoleCapture errors;
        // An unknown key and an empty key both answer with an empty string; the difference is that
        // the empty one also logs an error.
        EXPECT_EQ("", Sdk().GetRemoteStringCfgByKey("level_gift"));
        Sdk().SetSdkAdUserId("123");
        // This count has to come before the two empty arguments, because the same capture collects
        // their errors.
        EXPECT_EQ(0, errors.Count(engine::ConsoleLevel::Error));
        EXPECT_EQ("", Sdk().GetRemoteStringCfgByKey(""));
        Sdk().SetSdkAdUserId("");
        EXPECT_TRUE(errors.Contains("GetRemoteCfgByKey Error Arg"));
        EXPECT_TRUE(errors.Contains("SetSdkAdUserId Error Arg"));
    }
    const int a =
        Sdk().AddAdStatusCallback([](AdType, AdStatusType, const std::string&) {}, AdType::Banner, "");
    const int b =
        Sdk().AddAdStatusCallback([](AdType, AdStatusType, const std::string&) {}, AdType::Banner, "");
    // Two registrations for the same type and placement have separate ids: removing the first
    // leaves one, removing the second leaves none.
    Sdk().RemoveAdStatusCallback(a);
    EXPECT_EQ(1, Sdk().StatusCallbackCount());
    Sdk().RemoveAdStatusCallback(b);
    EXPECT_EQ(0, Sdk().StatusCallbackCount());

    // The login answer joins this base and "2.png". The base is static and outlives the test, so
    // it is cleared at the end.
    UserInfo::S_AvatarBaseUrl = "http://127.0.0.1:1/avatar/";
    int calls = 0;
    Sdk().FaceBookLogin([&](const FbLoginRsp& rsp) {
        ++calls;
        EXPECT_EQ(0, rsp.Status);
        EXPECT_EQ("fb_corvel", rsp.FBId);
        EXPECT_EQ("fb_corvel", rsp.FBName);
        EXPECT_EQ(SdkService::S_TestMail, rsp.FBMail);
        EXPECT_EQ("http://127.0.0.1:1/avatar/2.png", rsp.FBAvatarUrl);
        EXPECT_EQ("", rsp.OriSdkRet);
    });
    Sdk().AppleLogin([&](const AppleLoginRsp& rsp) {
        ++calls;
        EXPECT_EQ(0, rsp.Status);
    });
    Sdk().FaceBookLogin(nullptr);
    // No frame runs in between, so the callbacks must have been called before each login returned:
    // one for each real callback, none for the null one.
    EXPECT_EQ(2, calls);
    UserInfo::S_AvatarBaseUrl.clear();
}

TEST_F(SdkServiceTest, ShutdownClosesTheAdvertAndItsBlocker) {
    ASSERT_TRUE(Sdk().ShowAd(AdType::RewardedVideo, Record(), ""));
    Frames(1);
    SdkService::DestroyInstance();
    Frames(1);
    // Looked up by path in the UI root, because Sim() would go through the service that was just
    // destroyed. The empty list below shows that a shutdown reports no close to the caller.
    EXPECT_EQ(nullptr, ui::UGUIRoot::GetInstance()->GetUnClosedWnd(UIAdSimulator::kPath));
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace game::testing
