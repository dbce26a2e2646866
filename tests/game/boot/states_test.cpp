#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "framework/base/lum_log.h"
#include "framework/event/event_mgr.h"
#include "framework/res/file_util.h"
#include "framework/state/state_mgr.h"
#include "game/boot.h"
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/g_const.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/states/launch_state.h"
#include "game/states/lobby_state.h"
#include "game/states/login/last_login_info.h"
#include "game/states/login_state.h"
#include "game/states/star_state_arg.h"
#include "game/version_info.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "protocol/net_rsp.h"
#include "tests/engine/net/loopback_http_server.h"
#include "tests/game/net/client_frames.h"
#if MT_HAS_UI
#include "engine/render/text.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/lobby/lobby_env.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "localize/localize_mgr.h"
#include "tests/game/star/bubble_texts.h"
#include "ui/common/ui_common.h"
#endif

namespace {

using game::GConst;
using game::LastLoginInfo;

// The player's folders of one test, and nothing of them left afterwards.
class ScratchProfile {
public:
    ScratchProfile() {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        _root = std::filesystem::temp_directory_path() /
                ("mt_states_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have been stopped before it could clean up.
        std::filesystem::remove_all(_root);
        engine::Paths::SetCacheDir((_root / "cache").string());
        engine::Paths::SetConfigDir((_root / "config").string());
        engine::Paths::SetDataDir((_root / "data").string());
        // The settings are read again only after the folders have moved; otherwise the values of
        // the previous profile would stay in memory.
        engine::Settings::Reload();
        // The player's snapshots follow the cache folder of this test.
        game::DataMgr::S_SaveDir.clear();
    }
    ~ScratchProfile() {
        // The same order as in the constructor: the folders are switched away and the settings
        // read again before the test's own folder is deleted.
        engine::Paths::SetCacheDir("");
        engine::Paths::SetConfigDir("");
        engine::Paths::SetDataDir("");
        engine::Settings::Reload();
        game::DataMgr::S_SaveDir.clear();
        // With an error code the removal reports a failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    // Only builds the path; neither the file nor its folder is created.
    std::string File(const std::string& name) const { return (_root / name).string(); }

private:
    std::filesystem::path _root;
};

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete for the next reader.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LastLoginInfoTest, TheRememberedAccountIsReadDefensively) {
    ScratchProfile profile;
    const std::string path = profile.File("last_login.bytes");
    struct Case {
        const char* text;  // nullptr: no file
        bool read;
        const char* accountId;
        const char* name;
    };
    // Text that is not JSON, is cut short, is not an object or has a field of the wrong type gives
    // no account at all, rather than one that is half filled.
    const Case cases[] = {
        {nullptr, false, "", ""},
        {"", false, "", ""},
        {"{\"AccountId\":\"acc\",\"PlayerId\":7,\"PlayerName\":\"Guest_12\",\"AccountType\":0,"
         "\"AvatarUrl\":\"http://a/3.png\"}",
         true, "acc", "Guest_12"},
        // An account without its id logs in as this device and keeps the rest.
        {"{\"AccountId\":\"\",\"PlayerId\":7,\"PlayerName\":\"Guest_12\"}", true, "device", "Guest_12"},
        {"\x01\x02 not an account", false, "", ""},
        {"{\"AccountId\":", false, "", ""},
        {"[1,2]", false, "", ""},
        {"{\"AccountId\":5,\"PlayerName\":\"x\"}", false, "", ""},
        {"{\"PlayerId\":\"seven\"}", false, "", ""},
    };
    for (const Case& c : cases) {
        // Each case starts without the file of the one before, which the "no file" case depends
        // on.
        std::filesystem::remove(path);
        if (c.text) WriteText(path, c.text);
        // The second argument is the device id that stands in for an empty account id.
        const auto info = LastLoginInfo::Read(path, "device");
        ASSERT_EQ(c.read, info.has_value()) << (c.text ? c.text : "(no file)");
        if (!info) continue;
        EXPECT_EQ(c.accountId, info->AccountId);
        EXPECT_EQ(c.name, info->PlayerName);
        // Both cases that can be read carry player id 7, so it needs no column in the table.
        EXPECT_EQ(7, info->PlayerId);
    }

    // What is written reads back whole, in the stored field order.
    LastLoginInfo info = LastLoginInfo::NewGuest("dev-1", "http://avatars/");
    info.PlayerId = 42;
    // The "sub" folder does not exist yet, so Write has to create it.
    ASSERT_TRUE(info.Write(profile.File("sub/last_login.bytes")));
    // The other device id shows that the fallback does not replace an id that was stored.
    const auto back = LastLoginInfo::Read(profile.File("sub/last_login.bytes"), "other");
    ASSERT_TRUE(back.has_value());
    // Comparing the JSON text covers all the stored fields at once, a newly added one too.
    EXPECT_EQ(engine::json::ToJson(info), engine::json::ToJson(*back));
    // rfind with position 0 matches only at the start of the text. The prefix stops before the
    // name's value, which is random.
    EXPECT_EQ(
        0, engine::json::ToJson(info).rfind("{\"AccountId\":\"dev-1\",\"PlayerId\":42,\"PlayerName\":", 0));
}

TEST(LastLoginInfoTest, ANewGuestHasARandomNameAndStockAvatar) {
    const std::regex name("Guest_(0|[1-9][0-9]{0,6})");
    const std::regex avatar("http://avatars/([0-9]+)\\.png");
    // Every number drawn is a picture the server serves, and every picture is drawn.
    std::set<int> served, drawn;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(MT_TEST_SOURCE_DIR) /
                                                             "content" / "Avatar"))
        if (f.path().extension() == ".png") served.insert(std::stoi(f.path().stem().string()));
    for (int seed = 0; seed < 300; ++seed) {
        engine::Random::InitState(seed);
        const LastLoginInfo guest = LastLoginInfo::NewGuest("dev", "http://avatars/");
        EXPECT_EQ("dev", guest.AccountId);
        EXPECT_EQ(0, guest.AccountType);
        ASSERT_TRUE(std::regex_match(guest.PlayerName, name)) << guest.PlayerName;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(guest.AvatarUrl, m, avatar)) << guest.AvatarUrl;
        drawn.insert(std::stoi(m[1].str()));
    }
    EXPECT_EQ(drawn, served);
}

TEST(LoginStateTest, AServerOnThisMachineCountsAsReachable) {
    struct Case {
        const char* url;
        bool loopback;
    };
    // The whole 127 range, localhost in either letter case and the IPv6 loopback count, with or
    // without user, port and path. A host name that merely begins with "127." does not, and
    // neither does an address without a scheme.
    const Case cases[] = {
        {"http://127.0.0.1:18650", true},
        {"https://127.0.0.2/api", true},
        {"http://localhost", true},
        {"http://LOCALHOST:80/", true},
        {"http://[::1]:18650", true},
        {"http://user@127.0.0.1:1", true},
        {"https://game.example.com", false},
        {"http://127.example.com", false},
        {"http://10.0.0.1:18650", false},
        {"127.0.0.1:18650", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.loopback, game::LoginState::IsLoopbackUrl(c.url)) << c.url;

    // A machine whose only interface is loopback still reaches the local server.
    engine::Device::SetReachabilityOverride(engine::NetReachability::NotReachable);
    game::NetSettings settings = game::NetSettings::Defaults();
    game::NetSettings::SetCurrent(settings);
    // The override says there is no network, yet the default game server is on this machine, so
    // the answer is still yes.
    EXPECT_TRUE(game::LoginState::IsNetReachable());
    settings.game_server_url = "https://game.example.com";
    game::NetSettings::SetCurrent(settings);
    EXPECT_FALSE(game::LoginState::IsNetReachable());
    engine::Device::SetReachabilityOverride(engine::NetReachability::ReachableViaLocalArea);
    // For a server elsewhere the device's network decides: the same url was refused just above.
    EXPECT_TRUE(game::LoginState::IsNetReachable());
    // An empty override hands the question back to the device itself.
    engine::Device::SetReachabilityOverride(std::nullopt);
    game::NetSettings::Reset();
}

TEST(LoginStateTest, ANewVersionEmptiesTheExtractedFilesOnce) {
    ScratchProfile profile;
    const std::string extract = fw::FileUtil::GetIFSExtractPath();
    WriteText(fw::FileUtil::CombinePath(extract, "old.bin"), "old");
    // A stored version that differs from the running one is what marks a new install.
    engine::Settings::SetString(game::LoginState::kAppMainVersionKey, "0.0.1-old");
    // The call does more than answer: it empties the extract folder and stores the running
    // version, as the next two checks show.
    EXPECT_TRUE(game::LoginState::CheckIsFirstInstall());
    EXPECT_FALSE(fw::FileUtil::IsFileExist(fw::FileUtil::CombinePath(extract, "old.bin")));
    EXPECT_EQ(game::VersionInfo::GetAppVersion(),
              engine::Settings::GetString(game::LoginState::kAppMainVersionKey));

    WriteText(fw::FileUtil::CombinePath(extract, "new.bin"), "new");
    // The stored version now equals the running one, so the folder is left alone. Without that
    // store, each start would throw the extracted files away.
    EXPECT_FALSE(game::LoginState::CheckIsFirstInstall());
    EXPECT_TRUE(fw::FileUtil::IsFileExist(fw::FileUtil::CombinePath(extract, "new.bin")));
}

// The game up to its states, headless on the virtual clock, with no game server to reach
// unless one is named.
class BootedGame {
public:
    explicit BootedGame(const std::string& serverUrl = "http://127.0.0.1:9") {
        game::NetSettings settings = game::NetSettings::Defaults();
        settings.game_server_url = serverUrl;
        settings.time_server_url = serverUrl + "/time";
        settings.privacy_url = "https://pages.test/privacy";
        settings.terms_url = "https://pages.test/terms";
        game::NetSettings::SetCurrent(settings);
        engine::Device::ClearQuitRequest();
        engine::AppOptions o;
        o.CacheDir = engine::Paths::CacheDir();
        o.Headless = true;
        o.Backend = "headless";
        o.VirtualClock = true;
        App = std::make_unique<engine::App>(o, std::make_unique<engine::HeadlessBackend>());
        Started = App->Begin([](engine::GameObject& go) -> engine::Component* {
            return go.AddComponent<game::Boot>();
        }) && App->Frame();
    }
    ~BootedGame() {
        App->End();
        engine::Device::ClearQuitRequest();
        game::NetSettings::Reset();
    }
    bool Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!App->Frame()) return false;
        }
        return true;
    }
    // Frames until done() holds; those that wait on an answer are bounded by real time.
    bool Until(const std::function<bool()>& done, int maxFrames = 60 * 60) {
        return nettest::ClientRunUntil(*App, done, maxFrames);
    }
    static std::string Current() { return fw::StateMgr::GetInstance()->CurrentState(); }
    template <class T>
    static T* State(const char* key) {
        return dynamic_cast<T*>(fw::StateMgr::GetInstance()->GetState(key));
    }

    std::unique_ptr<engine::App> App;
    bool Started = false;
};

// A global, because the url opener is a plain function and has no object to keep the list in.
std::vector<std::string> g_openedPages;
bool RecordPage(const std::string& url) {
    g_openedPages.push_back(url);
    return true;
}

// Two seconds of the launch screen (120 frames of the virtual clock).
constexpr int kLaunchFrames = 121;

TEST(LaunchStateTest, ConsentIsAskedUntilGivenOnceAndRefusingQuits) {
    ScratchProfile profile;
    g_openedPages.clear();
    // Set before the boot, so that no page of this test reaches a real browser.
    engine::Device::SetUrlOpener(&RecordPage);
    {
        BootedGame g;
        ASSERT_TRUE(g.Started);
        auto* launch = g.State<game::LaunchState>(GConst::StateKey::Launch);
        // 116 frames after the first one fall just short of the two seconds, so nothing may be
        // asked yet; the next five pass the mark.
        ASSERT_TRUE(g.Frames(kLaunchFrames - 5));
        EXPECT_FALSE(launch->IsAskingConsent());
        ASSERT_TRUE(g.Frames(5));
        ASSERT_TRUE(launch->IsAskingConsent());
#if MT_HAS_UI
        EXPECT_NE(nullptr, launch->AgreePopUp());
        EXPECT_NE(nullptr, launch->LaunchForm());  // stays behind the consent window
#endif
        // Reading the pages leaves the window waiting for an answer.
        launch->OnAgreePopUpAction("Privacy", {});
        launch->OnAgreePopUpAction("Terms", {});
        launch->OnAgreePopUpAction("Elsewhere", {});
        // The unknown action "Elsewhere" opens nothing, so the list holds two pages.
        EXPECT_EQ((std::vector<std::string>{"https://pages.test/privacy", "https://pages.test/terms"}),
                  g_openedPages);
        EXPECT_TRUE(launch->IsAskingConsent());
        EXPECT_FALSE(engine::Device::QuitRequested());
        // Refusing only requests the quit and stores nothing, which is why the next start asks
        // again.
        launch->OnAgreePopUpAction("Refuse", {});
        EXPECT_TRUE(engine::Device::QuitRequested());
        EXPECT_TRUE(game::LaunchState::IsFirstLogin());
    }
    {
        // Asked again on the next start; agreeing goes on to the login and is remembered.
        BootedGame g;
        ASSERT_TRUE(g.Started);
        auto* launch = g.State<game::LaunchState>(GConst::StateKey::Launch);
        ASSERT_TRUE(g.Frames(kLaunchFrames));
        ASSERT_TRUE(launch->IsAskingConsent());
        launch->OnAgreePopUpAction("Agree", {});
        // No frame is run in between: agreeing changes the state within the call.
        EXPECT_EQ(GConst::StateKey::Login, g.Current());
        EXPECT_FALSE(game::LaunchState::IsFirstLogin());
#if MT_HAS_UI
        EXPECT_EQ(nullptr, launch->AgreePopUp());
        EXPECT_EQ(nullptr, launch->LaunchForm());
#endif
    }
    // Reading the settings again from disk proves that the answer was saved and not just held in
    // memory.
    engine::Settings::Reload();
    EXPECT_EQ(1, engine::Settings::GetInt(game::LaunchState::kFirstLoginKey));
    {
        BootedGame g;
        ASSERT_TRUE(g.Started);
        auto* launch = g.State<game::LaunchState>(GConst::StateKey::Launch);
        ASSERT_TRUE(g.Frames(kLaunchFrames));
        // With consent stored the launch screen still takes its two seconds, then goes on without
        // a question.
        EXPECT_EQ(GConst::StateKey::Login, g.Current());
        EXPECT_FALSE(launch->IsAskingConsent());
    }
    // The opener is shared by the process and would go on recording for later tests.
    engine::Device::SetUrlOpener(nullptr);
}

TEST(LoginStateTest, WithoutANetworkTheCheckWaitsAndTriesAgain) {
    ScratchProfile profile;
    // Stands for consent given earlier, so the launch screen goes straight on to the login.
    engine::Settings::SetInt(game::LaunchState::kFirstLoginKey, 1);
    BootedGame g;
    ASSERT_TRUE(g.Started);
    // Not even the local server counts: it is configured elsewhere.
    game::NetSettings settings = game::NetSettings::Current();
    // BootedGame sets a server on this machine, which would count as reachable even without a
    // network.
    settings.game_server_url = "https://game.example.com";
    game::NetSettings::SetCurrent(settings);
    engine::Device::SetReachabilityOverride(engine::NetReachability::NotReachable);
    ASSERT_TRUE(g.Frames(kLaunchFrames));
    auto* login = g.State<game::LoginState>(GConst::StateKey::Login);
    ASSERT_EQ(GConst::StateKey::Login, g.Current());
    EXPECT_EQ(game::LoginState::Step::NetCheck, login->CurStep());
    ASSERT_TRUE(login->UiParam().has_value());
    EXPECT_EQ(game::LoginState::kTipWaitNet, login->UiParam()->Tip);
    // Five seconds at a check every two seconds cover more than one failed check, so the step is
    // seen to hold through retries.
    ASSERT_TRUE(g.Frames(60 * 5));
    EXPECT_EQ(game::LoginState::Step::NetCheck, login->CurStep());
    // The network comes back: the next check, two seconds later at most, goes on.
    engine::Device::SetReachabilityOverride(engine::NetReachability::ReachableViaLocalArea);
    ASSERT_TRUE(g.Frames(121));
    // Only leaving the check is asserted; what comes next is not pinned down here.
    EXPECT_NE(game::LoginState::Step::NetCheck, login->CurStep());
    engine::Device::SetReachabilityOverride(std::nullopt);
}

#if MT_HAS_UI
TEST(LobbyEnvTest, TheLevelNumberShowsWithoutLeadingZeros) {
    // shown is the number of digits on display and digits holds all four places, padded with zeros
    // on the left.
    struct Case {
        int lv;
        int shown;
        std::array<int, 4> digits;
    };
    // Only the last four digits count: 10007 shows "7" and 19999 shows "9999". 10000 leaves
    // nothing but zeros and still shows one digit, and 10010 keeps its last zero and shows two.
    const Case cases[] = {
        {10007, 1, {0, 0, 0, 7}}, {7, 1, {0, 0, 0, 7}},     {105, 3, {0, 1, 0, 5}},   {1000, 4, {1, 0, 0, 0}},
        {10000, 1, {0, 0, 0, 0}}, {19999, 4, {9, 9, 9, 9}}, {10010, 2, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto d = game::LobbyEnv::SplitLv(c.lv);
        EXPECT_EQ(c.shown, d.Shown) << c.lv;
        EXPECT_EQ(c.digits, d.Value) << c.lv;
    }
}

// Every event a lobby button sends, with its payload.
struct EventProbe {
    std::vector<std::uint32_t> Ids;
    std::vector<bool> SettingBackLobby;
    void OnEvent(std::uint32_t id, const fw::EventArg* arg) {
        Ids.push_back(id);
        // Other events fail the cast and add only their id, so this list has one entry for each
        // setting event.
        if (const auto* s = dynamic_cast<const game::SettingEventArg*>(arg))
            SettingBackLobby.push_back(s->BackLobby);
    }
    // A handler is given the payload but not the event's id, so the id is built into the function,
    // one instance for each event.
    template <std::uint32_t Id>
    void On(const fw::EventArg* arg) {
        OnEvent(Id, arg);
    }
};

// Keeps only the latest change. The argument is copied, so it can be looked at after the callback
// has returned.
struct StateProbe : fw::IStateCallback {
    std::string Target;
    std::any Arg;
    void OnStateChanged(const std::string&, const std::string& cur, const std::any& usrData) override {
        Target = cur;
        Arg = usrData;
    }
};

TEST(LobbyStateTest, TheButtonsLeadWhereTheySayAndTheLastLevelIsNoDeadEnd) {
    ScratchProfile profile;
    BootedGame g;
    ASSERT_TRUE(g.Started);
    game::DataMgr* data = game::DataMgr::GetInstance();
    data->Me->PlayerId = 1;
    ASSERT_TRUE(data->UserLvData->Load());
    fw::StateMgr::GetInstance()->ChangeState(GConst::StateKey::Lobby);
    ASSERT_TRUE(g.Frames(2));
    auto* lobby = g.State<game::LobbyState>(GConst::StateKey::Lobby);
    game::UILobbyWnd* wnd = lobby->LobbyWnd();
    ASSERT_NE(nullptr, wnd);
    ASSERT_TRUE(lobby->Env()->IsLoaded());
    // The scene's label follows a language chosen while it stands.
    ASSERT_NE(nullptr, lobby->Env()->Label());
    EXPECT_EQ(localize::LocalizeMgr::Text(game::LobbyEnv::kLabelTextId), lobby->Env()->Label()->GetText());
    localize::LocalizeMgr::GetInstance()->ChangeLanguage("English");
    EXPECT_EQ("Next level", lobby->Env()->Label()->GetText());
    localize::LocalizeMgr::GetInstance()->ChangeLanguage(localize::LocalizeMgr::kDefaultLanguage);
    EXPECT_EQ("下一关", lobby->Env()->Label()->GetText());

    ASSERT_FALSE(lobby->Env()->ShowsAllPassed());
    // The number box is 34 wide a digit.
    for (const auto& [lv, width] : std::vector<std::pair<int, float>>{{7, 34}, {105, 102}, {1000, 136}}) {
        lobby->Env()->UpdateInfo(lv);
        EXPECT_EQ(width, lobby->Env()->DigitBoxWidth()) << lv;
        EXPECT_EQ(static_cast<int>(width / 34), lobby->Env()->ShownDigitCount()) << lv;
    }

    EventProbe probe;
    fw::EventMgr* events = fw::EventMgr::GetInstance();
    using game::EventId;
    const std::vector<std::pair<std::uint32_t, fw::EventHandler>> subscriptions = {
        {EventId::OpenSignInPopUp, fw::EventHandler::Of<&EventProbe::On<EventId::OpenSignInPopUp>>(&probe)},
        {EventId::ShowSetting, fw::EventHandler::Of<&EventProbe::On<EventId::ShowSetting>>(&probe)},
        {EventId::OpenTaskPopUp, fw::EventHandler::Of<&EventProbe::On<EventId::OpenTaskPopUp>>(&probe)},
        {EventId::ShowUserAtt, fw::EventHandler::Of<&EventProbe::On<EventId::ShowUserAtt>>(&probe)},
        {EventId::OpenStarBox, fw::EventHandler::Of<&EventProbe::On<EventId::OpenStarBox>>(&probe)},
        {EventId::OpenRank, fw::EventHandler::Of<&EventProbe::On<EventId::OpenRank>>(&probe)},
    };
    for (const auto& [id, handler] : subscriptions) events->AddEventHandler(id, handler);
    for (const char* button : {"SignIn", "Archv", "Setting", "AttMult", "StarAward", "Rank", "Nothing"})
        wnd->OnAction(button, {});
    EXPECT_EQ(
        (std::vector<std::uint32_t>{EventId::OpenSignInPopUp, EventId::OpenTaskPopUp, EventId::ShowSetting,
                                    EventId::ShowUserAtt, EventId::OpenStarBox, EventId::OpenRank}),
        probe.Ids);
    EXPECT_EQ(std::vector<bool>{false}, probe.SettingBackLobby);
    for (const auto& [id, handler] : subscriptions) events->RemoveEventHandler(id, handler);

    // The features to come only say so.
    ui::UICommon* common = ui::UICommon::GetInstance();
    const int bubbles = common->BubbleCount();
    for (const char* button : {"Challenge", "Box", "Spin"}) wnd->OnAction(button, {});
    EXPECT_EQ(bubbles + 3, common->BubbleCount());
    EXPECT_EQ(GConst::StateKey::Lobby, g.Current());

    // The tasks' red dot follows the count of rewards waiting.
    EXPECT_FALSE(wnd->IsTaskRedShown());
    game::TaskHintRedEvent hint;
    hint.NeedReceivedCount = 2;
    events->SendEvent(EventId::TaskHintRed, &hint);
    EXPECT_TRUE(wnd->IsTaskRedShown());
    hint.NeedReceivedCount = 0;
    events->SendEvent(EventId::TaskHintRed, &hint);
    EXPECT_FALSE(wnd->IsTaskRedShown());

    // Every level passed: the scene says so and "Fight" starts nothing.
    StateProbe states;
    fw::StateMgr::GetInstance()->AddCallback(&states);
    const int firstLv = data->UserLvData->GetWaitPlayLvCfg()->Id;
    for (const auto& lv : std::vector<game::UserLvInfo>(data->UserLvData->GetLvData()))
        data->UserLvData->RecordUserPassedLv(lv.LvCfgId, 1);
    lobby->OnStateLeave();
    lobby->OnStateEnter({});
    EXPECT_TRUE(lobby->Env()->ShowsAllPassed());
    EXPECT_EQ(0, lobby->Env()->CurMonsterId());
    const int before = common->BubbleCount();
    wnd->OnAction("Fight", {});
    EXPECT_EQ(GConst::StateKey::Lobby, g.Current());
    EXPECT_EQ(before + 1, common->BubbleCount());

    // With a level to play, "Fight" goes to it.
    data->UserLvData->LoadByLogin(protocol::LoginRspData{});
    lobby->OnStateLeave();
    lobby->OnStateEnter({});
    EXPECT_FALSE(lobby->Env()->ShowsAllPassed());
    EXPECT_GT(lobby->Env()->CurMonsterId(), 0);
    wnd->OnAction("Fight", {});
    ASSERT_TRUE(g.Frames(120));
    EXPECT_EQ(GConst::StateKey::Star, states.Target);
    const auto* arg = std::any_cast<game::StarStateArg>(&states.Arg);
    ASSERT_NE(nullptr, arg);
    EXPECT_EQ(firstLv, arg->LevelId);
    EXPECT_EQ(game::StarGameMode::Normal, arg->Mode);
    EXPECT_FALSE(arg->IsHangUpGoOn);
    fw::StateMgr::GetInstance()->RemoveCallback(&states);
}

// A stand-in game server for the login: the server time, and the login's answers as a test
// queues them.
class LoginServer {
public:
    LoginServer() {
        Server.Route("/time", 200, "{\"CurrentTime\":" + std::to_string(std::time(nullptr)) + "}",
                     "application/json");
        Server.Route(Login, 200,
                     R"({"code":0,"data":{"player_id":31,"login_token":"tok-31","last_stage_id":10001}})",
                     "application/json");
    }
    std::vector<nettest::LoopbackHttpServer::Seen> Logins() const {
        std::vector<nettest::LoopbackHttpServer::Seen> logins;
        for (auto& seen : Server.Requests())
            if (seen.Path == Login) logins.push_back(seen);
        return logins;
    }
    const std::string Login = std::string(protocol::ApiPath::Login);
    nettest::LoopbackHttpServer Server;
};

bool Bubbled(const char* textId) {
    const auto texts = game::testing::BubbleTexts();
    return std::find(texts.begin(), texts.end(), localize::LocalizeMgr::Text(textId)) != texts.end();
}

// An answer that names no player (or gives no token) logs nobody in: it is retried like a
// refusal, nobody enters the lobby as player 0, and nothing is remembered. The login that
// succeeds is also the one that renews a token the server later refuses.
TEST(LoginStateTest, OnlyAnAnswerWithAPlayerLogsInAndItsLoginRenewsTheToken) {
    ScratchProfile profile;
    engine::Settings::SetInt(game::LaunchState::kFirstLoginKey, 1);
    LoginServer server;
    server.Server.RouteOnce(server.Login, 200, R"({"code":0,"data":{}})");
    server.Server.RouteOnce(server.Login, 200, R"({"code":0,"data":{"player_id":0,"login_token":"t"}})");
    BootedGame g(server.Server.Url(""));
    ASSERT_TRUE(g.Started);
    auto* login = g.State<game::LoginState>(GConst::StateKey::Login);
    const std::string file = game::LoginState::LastLoginInfoFilePath();
    for (int attempts : {2, 3}) {
        ASSERT_TRUE(g.Until([&] { return login->LoginAttempts() >= attempts; }));
        EXPECT_EQ(game::LoginState::Step::Login, login->CurStep());
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(game::NetMgr::GetInstance()->AccessToken.empty());
        EXPECT_TRUE(Bubbled(game::LoginState::kServerDataErrorTextId));
    }
    ASSERT_TRUE(g.Until([&] { return login->CurStep() == game::LoginState::Step::Done; }));
    EXPECT_EQ(31, game::DataMgr::GetInstance()->Me->PlayerId);
    const auto stored = LastLoginInfo::Read(file, "");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(31, stored->PlayerId);

    const std::string complete(protocol::ApiPath::StageComplete);
    server.Server.Route(complete, 200, R"({"code":0,"message":""})", "application/json");
    server.Server.RouteOnce(complete, 200, R"({"code":403,"message":"unknown or expired token"})");
    std::optional<bool> answered;
    protocol::PlayerReq req;
    req.player_id = 31;
    game::NetMgr::GetInstance()->SendNetPostReq(
        protocol::ApiPath::StageComplete, req, [&](bool isError, const std::string&) { answered = isError; });
    ASSERT_TRUE(g.Until([&] { return answered.has_value(); }));
    EXPECT_FALSE(*answered);
    const auto logins = server.Logins();
    ASSERT_EQ(4u, logins.size());
    EXPECT_EQ(engine::json::Parse(logins[2].Body)->at("account_id"),
              engine::json::Parse(logins[3].Body)->at("account_id"));
    EXPECT_EQ(2, server.Server.Hits(complete));
}

// A remembered account whose fields the server refuses as a bad request (an id of 200
// characters, a name of 100, an avatar address of 600) is tried a few times, then set aside
// next to the file, and a guest of this device logs in; the player is told, the log says why.
TEST(LoginStateTest, ARememberedAccountTheServerRefusesIsSetAsideForAGuestOfTheDevice) {
    ScratchProfile profile;
    engine::Settings::SetInt(game::LaunchState::kFirstLoginKey, 1);
    LastLoginInfo refused;
    refused.AccountId = std::string(200, 'a');
    refused.PlayerId = 12;
    refused.PlayerName = std::string(100, 'n');
    refused.AvatarUrl = "http://avatars/" + std::string(600, 'v');
    const std::string file = game::LoginState::LastLoginInfoFilePath();
    ASSERT_TRUE(refused.Write(file));
    LoginServer server;
    for (int i = 0; i < game::LoginState::kRefusedAccountTries; ++i)
        server.Server.RouteOnce(server.Login, 200, R"({"code":101,"message":"account fields out of range"})");
    engine::ConsoleCapture console;
    BootedGame g(server.Server.Url(""));
    ASSERT_TRUE(g.Started);
    // (The boot sets the game's own threshold.)
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    auto* login = g.State<game::LoginState>(GConst::StateKey::Login);
    ASSERT_TRUE(g.Until([&] { return login->LoginAttempts() > game::LoginState::kRefusedAccountTries; }));

    EXPECT_TRUE(Bubbled(game::LoginState::kAccountSetAsideTextId));
    ASSERT_TRUE(g.Until([&] { return login->CurStep() == game::LoginState::Step::Done; }));
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    EXPECT_TRUE(console.Contains("refused the remembered account"));

    const auto logins = server.Logins();
    ASSERT_EQ(static_cast<size_t>(game::LoginState::kRefusedAccountTries) + 1, logins.size());
    EXPECT_EQ(refused.AccountId, engine::json::Parse(logins[0].Body)->at("account_id").get<std::string>());
    const auto guest = *engine::json::Parse(logins.back().Body);
    EXPECT_EQ(engine::Device::UniqueIdentifier(), guest.at("account_id").get<std::string>());
    EXPECT_EQ(0, guest.at("name").get<std::string>().rfind(LastLoginInfo::kGuestNamePrefix, 0));
    EXPECT_LT(guest.at("avatar").get<std::string>().size(), 100u);
    // The refused account is kept whole beside the new one.
    const auto aside = LastLoginInfo::Read(file + LastLoginInfo::kSetAsideSuffix, "");
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(engine::json::ToJson(refused), engine::json::ToJson(*aside));
    const auto now = LastLoginInfo::Read(file, "");
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(engine::Device::UniqueIdentifier(), now->AccountId);
    EXPECT_EQ(31, now->PlayerId);
}
#endif

}  // namespace
