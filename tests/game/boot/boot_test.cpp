/*
 * Boots the game without a window inside the test process and checks the order its managers come
 * up and go down, the frame and timer counts, muting on pause, the test entry, the debug commands
 * and panel, and the version text. A booting test builds an App over a HeadlessBackend, gives
 * Begin a factory that adds the entry component, steps it with Frame and closes it with End. The
 * managers, the command line and the log level are shared by the whole process, so a test has to
 * put back what it changed or the next one starts from its leftovers. The MT_HAS_ switches pick
 * the modules built in, and the expected manager lists follow them.
 */
#include "game/boot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#if MT_HAS_ASSET
#include "asset/asset_mgr.h"
#endif
#if MT_HAS_AUDIO
#include "audio/audio_mgr.h"
#endif
#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "framework/base/lum_log.h"
#include "framework/base/singleton.h"
#include "framework/base/type_name.h"
#include "framework/event/event_mgr.h"
#include "framework/res/native_mgr.h"
#include "framework/res/res_mgr.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "framework/state/state_mgr.h"
#include "framework/sys/sys_mgr.h"
#if MT_HAS_GAME_CFG
#include "game/cfg/cfg_mgr.h"
#endif
#if MT_HAS_GAME_DATA
#include "game/data/data_mgr.h"
#include "game/data/sign_in_data.h"
#include "game/data/star_box_data.h"
#endif
#include "game/event_args.h"
#if MT_HAS_GAME_STAR
#include "game/star/star_data.h"
#endif
#include "game/g_const.h"
#include "game/test_boot.h"
#include "game/test_go.h"
#include "game/version_info.h"
#if MT_HAS_UI
#include "engine/input/input_field.h"
#include "game/ui_test_go_panel.h"
#include "tests/game/systems/sdk/wnd_taps.h"
#include "ui/wnd/ugui_root.h"
#endif
#if MT_HAS_GAME_STAR_BOARD
#include "game/star/board/star_game.h"
#include "game/star/lv_info.h"
#endif
#include "tests/engine/core/process_dir.h"

namespace {

// The frame count is a budget: once it is used up Frame() returns false, which is what ends the
// "while (app.Frame())" loops below.
engine::AppOptions HeadlessOptions(int frames) {
    engine::AppOptions o;
    // Nothing of a test run lands in the user's cache.
    o.CacheDir = testutil::ProcessDir("mt_boot_test_cache").string();
    o.Headless = true;
    o.Backend = "headless";
    // On this clock a frame is a sixtieth of a second however long it really takes, so frame
    // counts convert exactly to game time: 30 frames are half a second.
    o.VirtualClock = true;
    o.Frames = frames;
    return o;
}

// Counts its callbacks and ignores their arguments, so the same type serves for per-frame updates
// and for timers. The scheduler is handed its address, so it has to stay in place while it is
// registered.
struct Ticker : fw::IScheduleHandler {
    int Calls = 0;
    void OnScheduleHandle(fw::ScheduleType, std::uint32_t) override { ++Calls; }
};

// Notes, as it goes down, which managers still stand.
std::string g_aliveAtSystemsDown;
// It runs inside SysMgr's teardown during App::End, and writes to a global because the test reads
// the answer after End has returned.
class ProbeSys : public fw::SysBase {
protected:
    void OnInitializeSys() override {}
    void OnUninitializeSys() override {
        // Names are appended in a fixed order, each with a trailing space, and the test compares
        // the whole string; a new check here needs the same place in the expected text.
        std::string& s = g_aliveAtSystemsDown;
        if (fw::LumLog::IsValidate()) s += "log ";
        if (fw::ScheduleMgr::IsValidate()) s += "schedule ";
        if (fw::CorMgr::IsValidate()) s += "routines ";
        if (fw::EventMgr::IsValidate()) s += "events ";
        if (fw::StateMgr::IsValidate()) s += "states ";
#if MT_HAS_GAME_DATA
        if (game::DataMgr::IsValidate()) s += "data ";
#endif
    }
};

// The managers in the order they came up and went down.
std::vector<std::string> g_startup;
// Both lists are globals because the listener that fills them is a lambda without captures.
std::vector<std::string> g_teardown;

// One boot from start to shutdown on 30 frames: the first frame brings the managers up, the other
// 29 drive the ticker and the routine, and End takes everything down again.
TEST(BootTest, HeadlessStartReachesLaunchRunsFramesAndQuitsCleanly) {
    // The globals outlive the test, so a repeated run in one process would otherwise add to the
    // earlier names.
    g_startup.clear();
    g_teardown.clear();
    g_aliveAtSystemsDown.clear();
    // Set before the App exists, so that no manager made while it is built or begun is missed. The
    // flag picks the list: true for created, false for destroyed.
    fw::SingletonManager::SetListener([](bool created, const std::type_info& type) {
        (created ? g_startup : g_teardown).push_back(fw::TypeName(type));
    });
    engine::App app(HeadlessOptions(30), std::make_unique<engine::HeadlessBackend>());
    ASSERT_TRUE(app.Begin(
        [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); }));
    ASSERT_TRUE(app.Frame());  // Start runs with the first frame
    // The common managers, the framework's, then the game's.
    std::vector<std::string> up = {"fw::LumLog", "fw::ResMgr"};
#if MT_HAS_LOCALIZE
    // Each optional module is added at the place where it comes up, not at the end, because the
    // comparison below is by order as well as by content.
    up.push_back("localize::LocalizeMgr");
#endif
    up.insert(up.end(), {"fw::ScheduleMgr", "fw::CorMgr", "fw::NativeMgr"});
#if MT_HAS_ASSET
    up.push_back("asset::AssetMgr");
#endif
    up.insert(up.end(), {"fw::EventMgr", "fw::StateMgr"});
#if MT_HAS_HTTP
    up.push_back("http::HttpMgr");
#endif
#if MT_HAS_UI
    up.push_back("ui::UGUIRoot");
    up.push_back("ui::UICommon");
#endif
#if MT_HAS_AUDIO
    up.push_back("audio::AudioMgr");
#endif
#if MT_HAS_GAME_NET
    up.push_back("game::TimeSyncMgr");
#endif
    up.push_back("fw::SysMgr");
#if MT_HAS_GAME_CFG
    up.push_back("game::CfgMgr");
#endif
#if MT_HAS_GAME_DATA
    up.push_back("game::DataMgr");
#endif
#if MT_HAS_GAME_NET
    up.push_back("game::NetMgr");
#endif
#if MT_HAS_GAME_SYSTEMS_SDK
    up.push_back("game::SdkService");
#endif
    // Whole lists are compared, so a manager that is missing, extra or out of its place fails
    // here.
    EXPECT_EQ(up, g_startup);
    ASSERT_TRUE(fw::StateMgr::IsValidate());
    EXPECT_EQ(game::GConst::StateKey::Launch, fw::StateMgr::GetInstance()->CurrentState());
#if MT_HAS_ASSET
    EXPECT_TRUE(asset::AssetMgr::IsValidate());
#endif
    // The later states are registered from the start, although only the launch state has been
    // entered. The keys are spelt out, so changing one in the game shows here.
    for (const char* key : {"StateLaunch", "StateLogin", "StateLobby", "StateStar"}) {
        EXPECT_NE(nullptr, fw::StateMgr::GetInstance()->GetState(key)) << key;
    }

    // The frame drives the scheduler, and the engine resumes routines after it.
    Ticker ticker;
    // Added after the first frame has run, so the ticker misses that one.
    fw::ScheduleMgr::GetInstance()->AddUpdate(&ticker);
    // A coroutine keeps its parameters in its own frame but not the captures of its lambda, so the
    // ticker and the result list go in as pointers. Both have to outlive the session.
    auto routine = [](const Ticker* t, std::vector<int>* seen) -> fw::CorRoutine {
        for (int i = 0; i < 3; ++i) {
            co_await fw::WaitForFrames{1};
            seen->push_back(t->Calls);
        }
        co_await fw::WaitForSeconds{0.25f};  // 15 frames of the virtual clock
        seen->push_back(t->Calls);
    };
    std::vector<int> seen;
    fw::CorMgr::GetInstance()->StartSession(routine(&ticker, &seen));
    fw::SysMgr::GetInstance()->Create<ProbeSys>();
    while (app.Frame()) {
    }
    EXPECT_EQ(30, app.FramesRun());
    // 30 frames less the one that ran before the ticker was added.
    EXPECT_EQ(29, ticker.Calls);
    // The three one-frame waits see 1, 2 and 3 ticks; the quarter second adds 15 frames, and 3 +
    // 15 = 18.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 18}), seen);

    app.End();
    // Game systems go first, while the framework and the player data still stand.
    std::string expected = "log schedule routines events states ";
#if MT_HAS_GAME_DATA
    expected += "data ";
#endif
    EXPECT_EQ(expected, g_aliveAtSystemsDown);
    // The listener would otherwise go on recording the managers of later tests.
    fw::SingletonManager::SetListener(nullptr);
    // The game's managers, then the framework's, the resources and the logger last.
    std::vector<std::string> order = {"fw::SysMgr", "fw::StateMgr"};
#if MT_HAS_GAME_NET
    // The network goes before the player data and the data before the configuration, the reverse
    // of how these three came up.
    order.push_back("game::NetMgr");
#endif
#if MT_HAS_GAME_DATA
    order.push_back("game::DataMgr");
#endif
#if MT_HAS_GAME_CFG
    order.push_back("game::CfgMgr");
#endif
#if MT_HAS_GAME_SYSTEMS_SDK
    // It came up last of the game's managers but goes down after the configuration, so this list
    // cannot be made by reversing the startup list.
    order.push_back("game::SdkService");
#endif
#if MT_HAS_UI
    order.push_back("ui::UICommon");
    order.push_back("ui::UGUIRoot");
#endif
#if MT_HAS_GAME_NET
    order.push_back("game::TimeSyncMgr");
#endif
    // The event manager goes after the states, the game's managers and the UI, so they can still
    // reach it while they close.
    order.push_back("fw::EventMgr");
#if MT_HAS_HTTP
    order.push_back("http::HttpMgr");
#endif
#if MT_HAS_AUDIO
    order.push_back("audio::AudioMgr");
#endif
    order.push_back("fw::NativeMgr");
#if MT_HAS_ASSET
    order.push_back("asset::AssetMgr");
#endif
    order.insert(order.end(), {"fw::CorMgr", "fw::ScheduleMgr"});
#if MT_HAS_LOCALIZE
    order.push_back("localize::LocalizeMgr");
#endif
    order.insert(order.end(), {"fw::ResMgr", "fw::LumLog"});
    EXPECT_EQ(order, g_teardown);
    EXPECT_FALSE(fw::StateMgr::IsValidate());
    EXPECT_FALSE(fw::ScheduleMgr::IsValidate());
    // An empty registry is what lets the next test in this process boot from nothing.
    EXPECT_TRUE(fw::SingletonManager::Singletons().empty());
}

TEST(BootTest, TheVirtualClockPlaysMinutesOfGameTimeWithoutWaiting) {
    // Ten minutes after the first frame.
    engine::App app(HeadlessOptions(36001), std::make_unique<engine::HeadlessBackend>());
    ASSERT_TRUE(app.Begin(
        [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); }));
    ASSERT_TRUE(app.Frame());
    // The longest timer the game sets: the five-minute server time sync.
    Ticker sync;
    // The period is in milliseconds and the timer repeats, so it falls due at 300 and at 600
    // seconds: two calls in the 36000 frames left after the first.
    fw::ScheduleMgr::GetInstance()->AddTimer(300000, true, &sync);
    while (app.Frame()) {
    }
    EXPECT_EQ(2, sync.Calls);
    // The tolerance is three frames of the virtual clock.
    EXPECT_NEAR(600.0, app.GetClock().RealtimeSinceStartup(), 0.05);
    app.End();
}

#if MT_HAS_AUDIO
TEST(BootTest, PauseMutesTheSoundAndResumeBringsItBack) {
    auto backend = std::make_unique<engine::HeadlessBackend>();
    // The pointer is taken before the backend moves into the App, which owns it from then on; it
    // may be used only while the App lives.
    engine::HeadlessBackend* events = backend.get();
    engine::App app(HeadlessOptions(10), std::move(backend));
    ASSERT_TRUE(app.Begin(
        [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); }));
    ASSERT_TRUE(app.Frame());
    ASSERT_TRUE(audio::AudioMgr::IsValidate());
    audio::AudioMgr* sound = audio::AudioMgr::GetInstance();
    // Read before the pause, so that the resume is checked against the volume that was really set
    // and not against a fixed number.
    const float music = sound->GetVolumeByChannel(static_cast<std::uint32_t>(audio::AudioChannelType::MUSIC));
    events->PushEvent(engine::AppEvent(engine::AppEventType::Pause));
    // A pushed event takes effect in the next frame, so each push is followed by one Frame before
    // the checks.
    ASSERT_TRUE(app.Frame());
    EXPECT_TRUE(sound->IsMuted());
    // A muted channel reports 0 while its own volume is kept, as the check after the resume shows.
    EXPECT_EQ(sound->GetVolumeByChannel(static_cast<std::uint32_t>(audio::AudioChannelType::MUSIC)), 0.0f);
    events->PushEvent(engine::AppEvent(engine::AppEventType::Resume));
    ASSERT_TRUE(app.Frame());
    EXPECT_FALSE(sound->IsMuted());
    EXPECT_EQ(sound->GetVolumeByChannel(static_cast<std::uint32_t>(audio::AudioChannelType::MUSIC)), music);
    app.End();
}
#endif

TEST(BootTest, TestEntryGoesStraightIntoTheTestLevel) {
    engine::App app(HeadlessOptions(3), std::make_unique<engine::HeadlessBackend>());
    // Begin only reports success, so the factory hands the component out through this captured
    // pointer.
    game::TestBoot* entry = nullptr;
    ASSERT_TRUE(app.Begin([&](engine::GameObject& go) -> engine::Component* {
        entry = go.AddComponent<game::TestBoot>();
        return entry;
    }));
    app.Frame();
    ASSERT_NE(nullptr, entry->State());
    EXPECT_TRUE(entry->State()->HasArg());
    EXPECT_EQ(game::StarGameMode::TestLv, entry->State()->LastArg().Mode);
    EXPECT_EQ(10003, entry->State()->LastArg().LevelId);
#if MT_HAS_GAME_DATA
    ASSERT_TRUE(game::DataMgr::IsValidate());
    EXPECT_EQ(88888888, game::DataMgr::GetInstance()->Me->PlayerId);
    EXPECT_EQ("88888888", game::DataMgr::GetInstance()->Me->AccountId);
#endif
    // The level state is the state machine's, so the way back to the lobby can leave it.
    EXPECT_EQ(game::GConst::StateKey::Star, fw::StateMgr::GetInstance()->CurrentState());
#if MT_HAS_GAME_STAR
    // The hand-invoked operations reach the battle data.
    entry->ColorAtt = {1, 2, 3, 4, 9};
    entry->ScoreMult = 3;
    entry->FillTestColorAtt();
    // The fifth entry of ColorAtt, 9, comes back under 5, so the attributes are numbered from one.
    EXPECT_EQ(9, game::StarData::GetInstance()->GetGridAttValue(5));
    EXPECT_NE(std::string::npos, entry->DumpStarData().find("\"GotScoreMult\":3"));
#endif
    app.End();
    EXPECT_TRUE(fw::SingletonManager::Singletons().empty());
}

// Catches the grants of event 9 while it lives.
struct AwardCatcher {
    std::vector<game::PropItem> Items;
    bool Popup = false;
    AwardCatcher() {
        // The handler holds this object's address, so the catcher must not be moved or copied
        // while it is subscribed.
        fw::EventMgr::GetInstance()->AddEventHandler(game::EventId::GotAward,
                                                     fw::EventHandler::Of<&AwardCatcher::On>(this));
    }
    ~AwardCatcher() {
        // Asking first matters because GetInstance can bring a manager up: a catcher that outlives
        // the event manager would otherwise revive it only to unsubscribe.
        if (fw::EventMgr::IsValidate())
            fw::EventMgr::GetInstance()->RemoveEventHandler(game::EventId::GotAward,
                                                            fw::EventHandler::Of<&AwardCatcher::On>(this));
    }
    void On(const fw::EventArg* arg) {
        // The cast checks that the event really carries an award payload. A failed ASSERT leaves
        // only this handler, not the test that runs it.
        const auto* award = dynamic_cast<const game::GotAwardEvent*>(arg);
        ASSERT_NE(nullptr, award);
        // A later grant replaces the earlier one, so the items are those of the last event.
        Items = award->AwardItemList;
        Popup = award->IsShowAwardPopUp;
    }
};

TEST(BootTest, DebugCommandsRunEveryMatchAndNameWhatIsMissing) {
    {
        // No App runs in this test, so the catcher's first use of the event manager brings it up.
        AwardCatcher catcher;
        // A command matches when its name occurs anywhere in the id, so "test_award" runs the
        // award command; the return value is the number of matches.
        EXPECT_EQ(1, game::TestGo::RunCommand("test_award", "3"));
        ASSERT_EQ(3u, catcher.Items.size());
        EXPECT_TRUE(catcher.Popup);
        EXPECT_EQ(3, catcher.Items[2].PropId);
        EXPECT_EQ(21, catcher.Items[2].Num);
    }
    // matched is the expected return value, and a null error means no message is checked.
    // "win_fail" contains two command names, so it counts 2.
    struct Case {
        const char* id;
        int matched;
        const char* error;
    };
    const Case cases[] = {
        {"nothing", 0, nullptr},
        {"star_add", 1, "\"star_\" needs the star boxes"},
        {"signintime", 1, "\"signintime\" needs the daily sign-in"},
        {"win", 1, "\"win\" needs the level logic"},
        {"fail", 1, "\"fail\" needs the level logic"},
        {"change_3", 1, "\"change\" needs the level logic"},
        {"win_fail", 2, "\"fail\" needs the level logic"},
    };
    // The messages looked for below are errors, so the logger has to let errors through while they
    // are captured.
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from an earlier command cannot satisfy a
        // later one.
        engine::ConsoleCapture console;
        // A match counts even when the command cannot do its work for want of what it needs.
        EXPECT_EQ(c.matched, game::TestGo::RunCommand(c.id, "5")) << c.id;
        if (c.error) {
            EXPECT_TRUE(console.Contains(c.error)) << c.id;
        }
    }
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    // Takes down the manager this test brought up, so that the next boot makes its own.
    fw::EventMgr::DestroyInstance();
}

TEST(BootTest, DebugCommandsReachTheStarBoxesAndTheSignIn) {
    engine::App app(HeadlessOptions(10), std::make_unique<engine::HeadlessBackend>());
    ASSERT_TRUE(app.Begin(
        [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::TestBoot>(); }));
    ASSERT_TRUE(app.Frame());
    game::DataMgr* data = game::DataMgr::GetInstance();
    ASSERT_NE(nullptr, data->StarBoxData);
    ASSERT_NE(nullptr, data->SignInData);
    // The count is compared with its starting value, so the test does not depend on how many stars
    // a new player has.
    const int stars = data->StarBoxData->GetCurStarCount();
    EXPECT_EQ(1, game::TestGo::RunCommand("star_", "4"));
    EXPECT_EQ(1, game::TestGo::RunCommand("star_", "x"));  // not a number: nothing added
    EXPECT_EQ(stars + 4, data->StarBoxData->GetCurStarCount());
    // A value other than zero, so that the reset to 0 by the command can be seen.
    data->SignInData->SetLastSignInTime(3600);
    EXPECT_EQ(1, game::TestGo::RunCommand("signintime", ""));
    EXPECT_EQ(0, data->SignInData->GetLastSignInTime());
    app.End();
}

#if MT_HAS_UI
TEST(BootTest, TheDebugPanelOpensOnlyWhenAskedAndRunsItsFields) {
    // The run without the switch proves that the panel stays away by default, the second that the
    // switch brings it.
    for (bool asked : {false, true}) {
        // The command line is global and is set before Begin, so that the boot already sees it; it
        // is emptied again after the loop.
        engine::CommandLine::Set(asked ? std::vector<std::string>{"--debug-panel"}
                                       : std::vector<std::string>{});
        engine::App app(HeadlessOptions(1000), std::make_unique<engine::HeadlessBackend>());
        ASSERT_TRUE(app.Begin(
            [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); }));
        ASSERT_TRUE(app.Frame());
        EXPECT_EQ(asked, game::TestGo::IsPanelShown());
        ui::UIWnd* wnd = ui::UGUIRoot::GetInstance()->GetUnClosedWnd(game::UITestGoPanel::kPath);
        EXPECT_EQ(asked, wnd != nullptr);
        if (asked && wnd) {
            auto* panel = dynamic_cast<game::UITestGoPanel*>(wnd->Controller);
            ASSERT_NE(nullptr, panel);
            panel->TestId()->SetText("award");
            panel->TestCount()->SetText("2");
            // The catcher leaves its scope before End, so it unsubscribes while the event manager
            // still stands.
            AwardCatcher catcher;
            // TapOn gets the frame step as a callback, because the tap needs frames to be run for
            // it.
            ASSERT_TRUE(game::testing::WndTaps::TapOn(panel, "Panel/TestBtn", [&] { app.Frame(); }));
            EXPECT_EQ(2u, catcher.Items.size());
        }
        app.End();
        EXPECT_FALSE(game::TestGo::IsPanelShown());
    }
    engine::CommandLine::Set(std::vector<std::string>{});
}

#if MT_HAS_GAME_STAR_BOARD
TEST(BootTest, TheDebugPanelReplaysTheTestEntrysLevel) {
    engine::CommandLine::Set(std::vector<std::string>{"--debug-panel", "--no-local-server"});
    engine::App app(HeadlessOptions(1000), std::make_unique<engine::HeadlessBackend>());
    game::TestBoot* entry = nullptr;
    ASSERT_TRUE(app.Begin([&](engine::GameObject& go) -> engine::Component* {
        entry = go.AddComponent<game::TestBoot>();
        return entry;
    }));
    ASSERT_TRUE(app.Frame());
    ASSERT_NE(nullptr, entry->Game());
    // The level state builds the scene and enters the level over a few frames.
    auto frames = [&app](int n) {
        for (int i = 0; i < n; ++i) app.Frame();
    };
    frames(10);
    // Only the address is kept, to tell the replayed level from this one; it is not followed after
    // the replay.
    const game::LvInfo* first = entry->Game()->PlayingLv().get();
    ASSERT_NE(nullptr, first);
    ui::UIWnd* wnd = ui::UGUIRoot::GetInstance()->GetUnClosedWnd(game::UITestGoPanel::kPath);
    ASSERT_NE(nullptr, wnd);
    ASSERT_TRUE(game::testing::WndTaps::TapOn(wnd->Controller, "Panel/ChangeLvBtn", [&] { app.Frame(); }));
    frames(5);
    ASSERT_NE(nullptr, entry->Game()->PlayingLv());
    EXPECT_NE(first, entry->Game()->PlayingLv().get());
    // The replay makes a new level object for the same level id.
    EXPECT_EQ(10003, entry->Game()->PlayingLv()->CfgId);
    app.End();
    EXPECT_FALSE(game::TestGo::IsPanelShown());
    engine::CommandLine::Set(std::vector<std::string>{});
    // Without the test entry the replay only says so.
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    engine::ConsoleCapture console;
    game::TestGo::ChangeLv();
    EXPECT_TRUE(console.Contains("ChangeLv needs the test entry"));
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    // The line brought the logger up again after the shutdown; the next start makes its own.
    fw::LumLog::DestroyInstance();
}
#endif
#endif

TEST(VersionInfoTest, ParsesTheTwoLines) {
    struct Case {
        std::string text, version, build;
    };
    const std::vector<Case> cases = {
        {"0.1.0\r\n1", "0.1.0", "1"},
        {" 1.2.3 \r\n 45 \r\nextra", "1.2.3", "45"},
        {"2.0.0", "2.0.0", ""},
        {"0.2.0\n7\n", "0.2.0", "7"},  // saved without carriage returns
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The outputs start with text in them, so a value that Parse leaves untouched is noticed:
        // "2.0.0" has to give an empty build, not "y".
        std::string v = "x", b = "y";
        game::VersionInfo::Parse(c.text, v, b);
        EXPECT_EQ(c.version, v) << c.text;
        EXPECT_EQ(c.build, b) << c.text;
    }
    // The packaged text.
    game::VersionInfo::Reset();
    // After the reset the getters have to read the packaged text again, so these two values change
    // with it.
    EXPECT_EQ("0.1.0", game::VersionInfo::GetAppVersion());
    EXPECT_EQ("1", game::VersionInfo::GetBuildNumber());
}

}  // namespace
