#include "game/systems/setting/setting_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_channel_type.h"
#include "audio/audio_mgr.h"
#include "engine/core/device.h"
#include "engine/core/settings.h"
#include "engine/input/input_field.h"
#include "engine/render/text.h"
#include "framework/base/composite_format.h"
#include "game/systems/guide/guide_sys.h"
#include "game/systems/guide/ui_guide_pop_up.h"
#include "game/systems/setting/ui_cd_key_pop_up.h"
#include "game/systems/setting/ui_rate_pop_up.h"
#include "game/systems/setting/ui_setting_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/api_path.h"
#include "protocol/cd_key_proto.h"
#include "tests/game/systems/award/meta_sys_fixture.h"
#include "tests/game/systems/sdk/wnd_taps.h"
#include "ui/common/ui_bubble.h"
#include "ui/common/ui_page_opener.h"

namespace game::testing {
namespace {

// The music switch governs kMusic alone; the sound switch governs kUI and kEF together.
constexpr auto kMusic = static_cast<std::uint32_t>(audio::AudioChannelType::MUSIC);
constexpr auto kUI = static_cast<std::uint32_t>(audio::AudioChannelType::UI);
constexpr auto kEF = static_cast<std::uint32_t>(audio::AudioChannelType::EF);

// Kept outside the fixture because RecordUrl is a plain function with no object to reach; SetUp
// empties it for each test.
std::vector<std::string> g_opened;
// Stands in for the browser and notes each address in the order it was asked for.
bool RecordUrl(const std::string& url) {
    g_opened.push_back(url);
    return true;
}

class SettingSysTest : public MetaSysTest {
protected:
    void SetUp() override {
        MetaSysTest::SetUp();
        // Works on a copy of the current settings, so every field other than these three addresses
        // keeps its value.
        NetSettings s = NetSettings::Current();
        s.privacy_url = "https://example.com/privacy";
        s.terms_url = "https://example.com/terms";
        s.rating_url = "https://example.com/rate";
        NetSettings::SetCurrent(s);
        g_opened.clear();
        engine::Device::SetUrlOpener(&RecordUrl);
        // Created only when absent, so a system that is already registered is not made twice.
        if (!Sys<SettingSys>()) fw::SysMgr::GetInstance()->Create<SettingSys>();
        if (!Sys<GuideSys>()) fw::SysMgr::GetInstance()->Create<GuideSys>();
        // All three channels start audible, so both switches begin on. Music and interface sounds
        // start below 1, which lets a test see that switching back on gives full volume and not
        // the earlier level.
        audio::AudioMgr::GetInstance()->SetVolumeByChannel(kMusic, 0.9f);
        audio::AudioMgr::GetInstance()->SetVolumeByChannel(kEF, 1.0f);
        audio::AudioMgr::GetInstance()->SetVolumeByChannel(kUI, 0.8f);
    }
    void TearDown() override {
        // Undone while the app still runs, so no later test reports its pages to this recorder.
        engine::Device::SetUrlOpener(nullptr);
        // The language chosen here is not the next test's.
        localize::LocalizeMgr::GetInstance()->ChangeLanguage(UISettingPopUp::kLanguageChinese);
        MetaSysTest::TearDown();
    }

    SettingSys& Setting() { return *Sys<SettingSys>(); }
    // The argument lives on this stack frame, so it is good only during Send. The tests count on
    // the window being open when this returns.
    void OpenSettings(bool backLobby) {
        SettingEventArg arg;
        arg.BackLobby = backLobby;
        Send(EventId::ShowSetting, &arg);
    }
    // Runs one frame before the press and two after it, so a tap's direct effects can be checked
    // as soon as this returns.
    bool Tap(const ui::UIWndClass* wnd, const std::string& path) {
        return WndTaps::TapOn(wnd, path, [this] { Frames(1); });
    }
    static float Volume(std::uint32_t channel) {
        return audio::AudioMgr::GetInstance()->GetVolumeByChannel(channel);
    }
    // The texts of the bubbles standing now.
    static std::vector<std::string> Bubbles() {
        std::vector<std::string> texts;
        ui::UGUIRoot* root = ui::UGUIRoot::GetInstance();
        for (int i = 0; i < root->WndCount(); ++i) {
            // The root lists windows of every kind; the cast keeps just the bubbles, in the root's
            // order.
            if (auto* bubble = dynamic_cast<ui::UIBubble*>(root->WndAt(i)->Controller))
                texts.push_back(bubble->Info());
        }
        return texts;
    }
    static std::string Label(const ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = WndTaps::Find(wnd, path);
        engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<none>";
    }
};

TEST_F(SettingSysTest, OpensOnceWithTheBackButtonOnlyFromALevel) {
    // The second round starts from a closed window, so it also shows that the settings can be
    // opened again with the other choice.
    for (bool fromLevel : {false, true}) {
        OpenSettings(fromLevel);
        UISettingPopUp* wnd = Setting().SettingPopUp();
        ASSERT_NE(nullptr, wnd);
        EXPECT_EQ(fromLevel, wnd->IsBackLobbyShown());
        EXPECT_EQ(localize::LocalizeMgr::Text("10308"), Label(wnd, "Panel/LoginText"));
        EXPECT_EQ("", Label(wnd, "Panel/PID"));
        // A second request while it is open changes nothing.
        OpenSettings(!fromLevel);
        // The second request carried the opposite flag, so had it been applied, the back button
        // would have flipped.
        EXPECT_EQ(wnd, Setting().SettingPopUp());
        EXPECT_EQ(fromLevel, wnd->IsBackLobbyShown());
        ASSERT_TRUE(Tap(wnd, "Panel/Close"));
        EXPECT_EQ(nullptr, Setting().SettingPopUp());
    }
}

TEST_F(SettingSysTest, SwitchesFlipTheChannelsAndTheirLooks) {
    // Effects start at half and interface sounds at the 0.8 from SetUp: two unequal levels that
    // one tap must bring to the same value.
    audio::AudioMgr::GetInstance()->SetVolumeByChannel(kEF, 0.5f);
    OpenSettings(false);
    UISettingPopUp* wnd = Setting().SettingPopUp();
    ASSERT_NE(nullptr, wnd);
    EXPECT_TRUE(wnd->IsMusicOnShown());
    EXPECT_TRUE(wnd->IsSoundOnShown());
    ASSERT_TRUE(Tap(wnd, "Panel/Music"));
    EXPECT_EQ(0.0f, Volume(kMusic));
    EXPECT_FALSE(wnd->IsMusicOnShown());
    // Effects at 0.5: effects and interface sounds both go to 0, then both to 1.
    ASSERT_TRUE(Tap(wnd, "Panel/Audio"));
    EXPECT_EQ(0.0f, Volume(kEF));
    EXPECT_EQ(0.0f, Volume(kUI));
    EXPECT_FALSE(wnd->IsSoundOnShown());
    ASSERT_TRUE(Tap(wnd, "Panel/Close"));
    // The switches live in the channels: a new window shows them off.
    OpenSettings(false);
    // The old window is gone, so its pointer must be replaced before anything is read through it.
    wnd = Setting().SettingPopUp();
    EXPECT_FALSE(wnd->IsMusicOnShown());
    EXPECT_FALSE(wnd->IsSoundOnShown());
    ASSERT_TRUE(Tap(wnd, "Panel/Music"));
    ASSERT_TRUE(Tap(wnd, "Panel/Audio"));
    // Music went from 0.9 to 0 and comes back as 1, not 0.9: the level from before the switch is
    // not remembered. The same holds for effects at 0.5 and interface sounds at 0.8.
    EXPECT_EQ(1.0f, Volume(kMusic));
    EXPECT_EQ(1.0f, Volume(kEF));
    EXPECT_EQ(1.0f, Volume(kUI));
    EXPECT_TRUE(wnd->IsMusicOnShown());
    EXPECT_TRUE(wnd->IsSoundOnShown());
}

TEST_F(SettingSysTest, BackToLobbyClosesTheWindowAndAsksTheLevelToLeave) {
    // The counter has to exist before the tap, as the event is sent while the tap is handled.
    EventCounter back(EventId::SettingBackLobby);
    OpenSettings(true);
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/BackLobby"));
    EXPECT_EQ(nullptr, Setting().SettingPopUp());
    EXPECT_EQ(1, back.Count);
}

TEST_F(SettingSysTest, DoorsCloseTheSettingsFirstAndPagesOpenInTheBrowser) {
    OpenSettings(false);
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/Privacy"));
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/Terms"));
    EXPECT_EQ((std::vector<std::string>{"https://example.com/privacy", "https://example.com/terms"}),
              g_opened);
    ASSERT_NE(nullptr, Setting().SettingPopUp());
    EXPECT_TRUE(Bubbles().empty());
    // A machine that starts no browser: the player is told where the page is.
    engine::Device::SetUrlOpener([](const std::string&) { return false; });
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/Privacy"));
    EXPECT_EQ((std::vector<std::string>{fw::CompositeFormat::Format(Text(ui::UIPageOpener::kTextCannotOpenId),
                                                                    "https://example.com/privacy")}),
              Bubbles());
    engine::Device::SetUrlOpener(&RecordUrl);
    Frames(150);  // the bubble has gone

    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/GoRate"));
    EXPECT_EQ(nullptr, Setting().SettingPopUp());
    ASSERT_NE(nullptr, Setting().RatePopUp());
    ASSERT_TRUE(Tap(Setting().RatePopUp(), "Panel/Close"));
    EXPECT_EQ(nullptr, Setting().RatePopUp());

    OpenSettings(false);
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/GoCdKey"));
    EXPECT_EQ(nullptr, Setting().SettingPopUp());
    ASSERT_NE(nullptr, Setting().CdKeyPopUp());
    ASSERT_TRUE(Tap(Setting().CdKeyPopUp(), "Panel/Close"));
    EXPECT_EQ(nullptr, Setting().CdKeyPopUp());

    OpenSettings(false);
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/Guide"));
    EXPECT_EQ(nullptr, Setting().SettingPopUp());
    ASSERT_NE(nullptr, Sys<GuideSys>()->PopUp());
    EXPECT_EQ(0, WndCount() - 1);  // only the guide stands
}

TEST_F(SettingSysTest, RatingLightsTheStarsAndFiveGoToTheRatingPage) {
    OpenSettings(false);
    ASSERT_TRUE(Tap(Setting().SettingPopUp(), "Panel/GoRate"));
    UIRatePopUp* rate = Setting().RatePopUp();
    ASSERT_NE(nullptr, rate);
    // Stars are numbered from 1, and none is lit before the first tap.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(rate->IsStarLit(i));
    ASSERT_TRUE(Tap(rate, "Panel/Stars/S3"));
    // A tap lights its own star and those below it: S3 lights 1, 2 and 3 and leaves 4 and 5 dark.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(i <= 3, rate->IsStarLit(i)) << i;
    // A lower choice must also put stars out: going from S3 to S1 darkens 2 and 3.
    ASSERT_TRUE(Tap(rate, "Panel/Stars/S1"));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(i <= 1, rate->IsStarLit(i)) << i;
    // Three stars and one star open no page and keep the window, so the player can still change
    // the rating.
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(rate, Setting().RatePopUp());
    // The fifth star acts at once: it opens the rating page and closes the window with no further
    // confirmation.
    ASSERT_TRUE(Tap(rate, "Panel/Stars/S5"));
    EXPECT_EQ(std::vector<std::string>{"https://example.com/rate"}, g_opened);
    EXPECT_EQ(nullptr, Setting().RatePopUp());
}

TEST_F(SettingSysTest, TheLanguageSwitchesEveryOpenLabelAndIsKept) {
    OpenSettings(false);
    UISettingPopUp* wnd = Setting().SettingPopUp();
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ("设置", Label(wnd, "Panel/Title"));
    EXPECT_TRUE(WndTaps::Shown(wnd, "Panel/Lang/LangCn/Sel"));
    ASSERT_TRUE(Tap(wnd, "Panel/Lang/LangEn"));
    EXPECT_EQ("English", localize::LocalizeMgr::GetInstance()->CurLanguage());
    EXPECT_EQ("English", engine::Settings::GetString("GameLanguage"));
    EXPECT_EQ("Settings", Label(wnd, "Panel/Title"));
    EXPECT_EQ("Signed in as a guest", Label(wnd, "Panel/LoginText"));
    EXPECT_TRUE(WndTaps::Shown(wnd, "Panel/Lang/LangEn/Sel"));
    EXPECT_FALSE(WndTaps::Shown(wnd, "Panel/Lang/LangCn/Sel"));

    // Closed and opened again, the window comes back from the pool and its labels still follow.
    ASSERT_TRUE(Tap(wnd, "Panel/Close"));
    OpenSettings(false);
    ASSERT_EQ(wnd, Setting().SettingPopUp());
    ASSERT_TRUE(Tap(wnd, "Panel/Lang/LangCn"));
    EXPECT_EQ("设置", Label(wnd, "Panel/Title"));
    ASSERT_TRUE(Tap(wnd, "Panel/Lang/LangEn"));
    EXPECT_EQ("Settings", Label(wnd, "Panel/Title"));

    // The next start puts the stored choice back.
    fw::SysMgr::DestroyInstance();
    localize::LocalizeMgr::DestroyInstance();
    ASSERT_EQ("Chinese", localize::LocalizeMgr::GetInstance()->CurLanguage());
    fw::SysMgr::GetInstance()->Create<SettingSys>();
    EXPECT_EQ("English", localize::LocalizeMgr::GetInstance()->CurLanguage());
    OpenSettings(false);
    wnd = Setting().SettingPopUp();
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ("Settings", Label(wnd, "Panel/Title"));
    ASSERT_TRUE(Tap(wnd, "Panel/Lang/LangCn"));
    EXPECT_EQ("设置", Label(wnd, "Panel/Title"));
    EXPECT_EQ("当前为游客账号登录", Label(wnd, "Panel/LoginText"));
}

class CdKeyTest : public SettingSysTest {
protected:
    // Takes the player's way, through the door in the settings. The result is null if the window
    // did not open, so a caller should check it before use.
    UICdKeyPopUp* OpenCdKey() {
        OpenSettings(false);
        Tap(Setting().SettingPopUp(), "Panel/GoCdKey");
        return Setting().CdKeyPopUp();
    }
    std::string CdKeyPath() const { return std::string(protocol::ApiPath::CdKey); }
};

TEST_F(CdKeyTest, TheConfirmButtonIsGreyExactlyWhileTheFieldIsEmpty) {
    UICdKeyPopUp* wnd = OpenCdKey();
    ASSERT_NE(nullptr, wnd);
    EXPECT_TRUE(wnd->IsGrayShown());
    // Greyed, a tap sends nothing.
    ASSERT_TRUE(Tap(wnd, "Panel/Gray"));
    // With no session ever started, the tap cannot have sent a request.
    EXPECT_EQ(0, NetMgr::GetInstance()->SessionCount());
    wnd->Input()->ActivateInputField();
    // One character and one backspace cross the border both ways: grey when empty, lit with "A",
    // grey again when the field is emptied.
    wnd->Input()->AppendText("A");
    EXPECT_FALSE(wnd->IsGrayShown());
    wnd->Input()->ProcessKey('\b');
    EXPECT_TRUE(wnd->IsGrayShown());
}

TEST_F(CdKeyTest, ACodeOfAnyBytesIsSentAsItStandsAndItsRefusalShown) {
    stub.Route(CdKeyPath(), 200, R"({"code":107,"message":"unknown redeem code"})", "application/json");
    // Quotes, a backslash, SQL, a CJK character and a length far beyond any real code.
    const std::string code = std::string("\"}\\,'; DROP TABLE x;--\xe4\xb8\xad") + std::string(3000, 'Z');
    UICdKeyPopUp* wnd = OpenCdKey();
    ASSERT_NE(nullptr, wnd);
    wnd->Input()->CharacterLimit = 0;
    wnd->Input()->SetText(code);
    // The answer is held back until the second tap: a quick one would end the wait before it.
    stub.Hold();
    ASSERT_TRUE(Tap(wnd, "Panel/Confirm"));
    EXPECT_TRUE(Common().IsWaiting());
    // A second tap while the first is on its way sends nothing more.
    ASSERT_TRUE(Tap(wnd, "Panel/Confirm"));
    stub.Release();
    ASSERT_TRUE(PumpUntilAnswered());
    ASSERT_EQ(1, stub.Hits(CdKeyPath()));
    protocol::CdKeyReq sent;
    ASSERT_TRUE(engine::json::FromJson(stub.Requests().back().Body, sent));
    EXPECT_EQ(code, sent.cd_key);
    EXPECT_EQ(7, sent.player_id);
    EXPECT_FALSE(Common().IsWaiting());
    EXPECT_EQ(std::vector<std::string>{localize::LocalizeMgr::Text("11406")}, Bubbles());
    EXPECT_EQ(wnd, Setting().CdKeyPopUp());
    // The code stays out of the log.
    EXPECT_FALSE(console.Contains("DROP TABLE"));
}

TEST_F(CdKeyTest, OnlyTheServersVerdictOnTheCodeReadsAsOne) {
    struct Case {
        int code;
        std::string bubble;
    };
    // A refused token, a rate limit or a server error says nothing about the code.
    const Case cases[] = {
        {107, localize::LocalizeMgr::Text("11406")},
        {108, localize::LocalizeMgr::Text("11407")},
        {403, "服务器数据错误！！！"},
        {429, "服务器数据错误！！！"},
        {500, "服务器数据错误！！！"},
        {101, "服务器数据错误！！！"},
    };
    UICdKeyPopUp* wnd = OpenCdKey();
    ASSERT_NE(nullptr, wnd);
    wnd->Input()->SetText("GIFT2026");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string message = "why " + std::to_string(c.code);
        stub.Route(CdKeyPath(), 200,
                   R"({"code":)" + std::to_string(c.code) + R"(,"message":")" + message + R"("})",
                   "application/json");
        ASSERT_TRUE(Tap(wnd, "Panel/Confirm"));
        ASSERT_TRUE(PumpUntilAnswered());
        EXPECT_EQ(std::vector<std::string>{c.bubble}, Bubbles());
        EXPECT_TRUE(console.Contains("code:" + std::to_string(c.code) + "   message:" + message));
        EXPECT_FALSE(Common().IsWaiting());
        EXPECT_EQ(wnd, Setting().CdKeyPopUp());
        Frames(150);  // the bubble has gone
    }
}

TEST_F(CdKeyTest, ATransportFailureShowsTheNetworkTextAndClearsTheWait) {
    // A 503 with a body that is not JSON carries no answer code, so the general network text 10501
    // is shown. The wait has to end on this path as well, or the player would be stuck behind it.
    stub.Route(CdKeyPath(), 503, "busy");
    UICdKeyPopUp* wnd = OpenCdKey();
    wnd->Input()->SetText("GIFT2026");
    ASSERT_TRUE(Tap(wnd, "Panel/Confirm"));
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_FALSE(Common().IsWaiting());
    EXPECT_EQ(std::vector<std::string>{localize::LocalizeMgr::Text("10501")}, Bubbles());
    EXPECT_EQ(wnd, Setting().CdKeyPopUp());
}

TEST_F(CdKeyTest, AGrantedCodeClosesTheWindowAndTheServersCountsWin) {
    // The award and the totals disagree on purpose with simple addition: the award names 2 of prop
    // 13, the totals say 5, and prop 1 appears in the totals alone.
    stub.Route(CdKeyPath(), 200,
               R"({"code":0,"message":"","award":[{"prop_id":13,"prop_num":2}],)"
               R"("player_source_data":[{"prop_id":13,"prop_num":5},{"prop_id":1,"prop_num":300}]})",
               "application/json");
    EventCounter award(EventId::GotAward);
    UICdKeyPopUp* wnd = OpenCdKey();
    wnd->Input()->SetText("GIFT2026");
    ASSERT_TRUE(Tap(wnd, "Panel/Confirm"));
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(2);
    EXPECT_EQ(nullptr, Setting().CdKeyPopUp());
    // The bag takes the server's total of 5 and does not add the 2 on top; prop 1 becomes 300
    // though it was not part of the award.
    EXPECT_EQ(5, Own(13));
    EXPECT_EQ(300, Own(1));
    // The award is announced once for the whole grant, not once for each prop in the totals.
    EXPECT_EQ(1, award.Count);
}

}  // namespace
}  // namespace game::testing
