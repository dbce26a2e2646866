#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e_client.h"
#include "engine/core/device.h"
#include "engine/core/json_record.h"
#include "engine/core/settings.h"
#include "framework/state/state_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "game/g_const.h"
#include "game/net/net_mgr.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch_state.h"
#include "game/states/lobby/lobby_env.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/login/last_login_info.h"
#include "game/states/login_state.h"
#include "game/states/switch/switch_mgr.h"
#include "server_harness.h"

namespace {

using game::GConst;

template <class T>
T* StateOf(const char* key) {
    return fw::StateMgr::IsValidate() ? dynamic_cast<T*>(fw::StateMgr::GetInstance()->GetState(key))
                                      : nullptr;
}

std::string ContentDir() {
    const char* src = std::getenv("MT_SOURCE_DIR");
    return std::string(src ? src : ".") + "/content";
}

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        _profile = (std::filesystem::temp_directory_path() /
                    ("mt_e2e_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                       .string();
        std::filesystem::remove_all(_profile);
        _database = _profile + "/server.sqlite";
        std::filesystem::create_directories(_profile);
    }
    void TearDown() override {
        _server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(_profile, ignored);
    }

    bool StartServer(int port = 0) {
        std::vector<std::string> extra;
        if (port != 0) extra = {"--port", std::to_string(port)};
        if (!_server.Start(_database, ContentDir(), extra)) {
            ADD_FAILURE() << _server.Error;
            return false;
        }
        return true;
    }
    std::string ServerUrl(int port) const { return "http://127.0.0.1:" + std::to_string(port); }

    // From the launch screen through the consent (when asked) and the login into the lobby.
    static void EnterLobby(e2e::E2eClient& client, bool expectConsent) {
        auto* launch = StateOf<game::LaunchState>(GConst::StateKey::Launch);
        ASSERT_NE(nullptr, launch);
        ASSERT_TRUE(client.RunUntil(
            [&] { return launch->IsAskingConsent() || client.CurrentState() != GConst::StateKey::Launch; }));
        EXPECT_EQ(expectConsent, launch->IsAskingConsent());
        if (launch->IsAskingConsent()) {
            ASSERT_NE(nullptr, launch->AgreePopUp());
            ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(launch->AgreePopUp().get(), "Panel/Agree")));
        }
        // In the lobby once the curtain has opened again.
        ASSERT_TRUE(client.RunUntil([&] {
            return client.CurrentState() == GConst::StateKey::Lobby &&
                   !game::SwitchMgr::GetInstance()->IsSwitching();
        }));
    }

    std::string _profile;
    std::string _database;
    server::test::ServerProcess _server;
};

// A newcomer: consent on the first start, a guest made and logged in, the lobby shows the
// first level; "Fight" starts it. The next start asks nothing and logs the same account in.
TEST_F(GameFlowTest, FirstStartAsksConsentMakesAGuestAndTheNextStartKeepsIt) {
    ASSERT_TRUE(StartServer());
    std::string accountId;
    int playerId = 0;
    {
        e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, true);
        EXPECT_EQ(1, engine::Settings::GetInt(game::LaunchState::kFirstLoginKey));
        auto info = game::LastLoginInfo::Read(game::LastLoginInfo::FilePath(), "");
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(0, info->PlayerName.rfind("Guest_", 0));
        EXPECT_GT(info->PlayerId, 0);
        accountId = info->AccountId;
        playerId = info->PlayerId;
        EXPECT_EQ(playerId, game::DataMgr::GetInstance()->Me->PlayerId);
        EXPECT_FALSE(game::NetMgr::GetInstance()->AccessToken.empty());

        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        ASSERT_NE(nullptr, lobby->LobbyWnd());
        ASSERT_NE(nullptr, lobby->Env());
        EXPECT_TRUE(lobby->Env()->IsLoaded());
        EXPECT_EQ(1, lobby->Env()->ShownDigitCount());
        EXPECT_GT(lobby->Env()->CurMonsterId(), 0);

        ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Fight")));
        ASSERT_TRUE(client.RunUntil([&] { return client.CurrentState() == GConst::StateKey::Star; }));
        client.Stop();
    }
    {
        e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, false);
        auto info = game::LastLoginInfo::Read(game::LastLoginInfo::FilePath(), "");
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(accountId, info->AccountId);
        EXPECT_EQ(playerId, game::DataMgr::GetInstance()->Me->PlayerId);
        client.Stop();
    }
}

// The server is not there at the start: the login keeps trying and the game stays alive;
// once the server comes up the login completes on its own.
TEST_F(GameFlowTest, LoginRetriesWhileTheServerIsDownAndCompletesOnceItIsUp) {
    // Learn a free port from a first run of the server, then stop it.
    ASSERT_TRUE(StartServer());
    const int port = _server.Port();
    _server.Stop();

    e2e::E2eClient client(_profile, ServerUrl(port));
    ASSERT_TRUE(client.Start());
    engine::Settings::SetInt(game::LaunchState::kFirstLoginKey, 1);
    auto* login = StateOf<game::LoginState>(GConst::StateKey::Login);
    ASSERT_NE(nullptr, login);
    ASSERT_TRUE(client.RunUntil([&] { return client.CurrentState() == GConst::StateKey::Login; }));
    // Several rounds of the time synchronisation fail; the window says it retries.
    ASSERT_TRUE(client.RunFrames(60 * 7));
    EXPECT_EQ(GConst::StateKey::Login, client.CurrentState());
    EXPECT_EQ(game::LoginState::Step::SyncTime, login->CurStep());
    ASSERT_TRUE(login->UiParam().has_value());
    EXPECT_EQ(game::LoginState::kTipSyncTimeRetry, login->UiParam()->Tip);

    ASSERT_TRUE(StartServer(port));
    ASSERT_TRUE(client.RunUntil([&] { return client.CurrentState() == GConst::StateKey::Lobby; }));
    EXPECT_GT(game::DataMgr::GetInstance()->Me->PlayerId, 0);
    client.Stop();
}

}  // namespace
