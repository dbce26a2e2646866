#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e_fixture.h"
#include "engine/core/device.h"
#include "engine/core/json_record.h"
#include "engine/core/settings.h"
#include "engine/render/text.h"
#include "framework/state/state_mgr.h"
#include "game/data/bag_data_storage.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data_storage.h"
#include "game/data/user_info.h"
#include "game/data/user_lv_data_storage.h"
#include "game/g_const.h"
#include "game/net/net_mgr.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch_state.h"
#include "game/states/lobby/lobby_env.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/login/last_login_info.h"
#include "game/states/login/ui_login_wnd.h"
#include "game/states/login_state.h"
#include "game/states/switch/switch_mgr.h"
#include "localize/localize_mgr.h"
#include "server_harness.h"
#include "ui/common/ui_common.h"

namespace {

using e2e::E2eTest;
using e2e::StateOf;
using game::GConst;

// A newcomer: consent on the first start, a guest made and logged in, the lobby shows the
// first level; "Fight" starts it. The next start asks nothing and logs the same account in.
TEST_F(E2eTest, FirstStartAsksConsentMakesAGuestAndTheNextStartKeepsIt) {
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
TEST_F(E2eTest, LoginRetriesWhileTheServerIsDownAndCompletesOnceItIsUp) {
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
    // The player reads it in the game's language, not the step's name.
    const auto* tip = e2e::E2eClient::Find(login->LoginForm(), "Progress/Tip")->GetComponent<engine::Text>();
    EXPECT_EQ(localize::LocalizeMgr::Text(game::UILoginWnd::kTextConnectingId), tip->GetText());

    ASSERT_TRUE(StartServer(port));
    ASSERT_TRUE(client.RunUntil([&] { return client.CurrentState() == GConst::StateKey::Lobby; }));
    EXPECT_GT(game::DataMgr::GetInstance()->Me->PlayerId, 0);
    client.Stop();
}

// A server that refuses the login (here: a client signing with another key) is asked again
// and again; each refusal says so in a bubble, and the game keeps running.
TEST_F(E2eTest, ARefusedLoginIsRetriedWithABubbleAndTheGameStaysResponsive) {
    ASSERT_TRUE(StartServer());
    e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
    client.SigningKey = "not-the-server-key";
    ASSERT_TRUE(client.Start());
    engine::Settings::SetInt(game::LaunchState::kFirstLoginKey, 1);
    auto* login = StateOf<game::LoginState>(GConst::StateKey::Login);
    ASSERT_TRUE(client.RunUntil([&] { return login->LoginAttempts() >= 3; }));
    EXPECT_EQ(GConst::StateKey::Login, client.CurrentState());
    EXPECT_GT(ui::UICommon::GetInstance()->BubbleCount(), 0);
    EXPECT_TRUE(client.RunFrames(60));
    EXPECT_FALSE(game::LastLoginInfo::Read(game::LastLoginInfo::FilePath(), "").has_value());
    client.Stop();
}

// Files of an earlier run damaged on disk: the remembered account, the settings and the player's
// snapshots. The start goes on with the fallbacks (the consent asked again, the account of this
// device, the server's progress), and each damaged file is named in an error or warning line.
TEST_F(E2eTest, DamagedFilesOfAnEarlierRunNeverStopTheStart) {
    ASSERT_TRUE(StartServer());
    int playerId = 0;
    {
        e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, true);
        playerId = game::DataMgr::GetInstance()->Me->PlayerId;
        client.Stop();
    }
    const std::filesystem::path root(_profile);
    auto damage = [](const std::filesystem::path& file) {
        std::ofstream(file, std::ios::binary) << "{\"x\":[1,";
    };
    damage(root / "cache" / game::LastLoginInfo::kFileName);
    damage(root / "config" / "settings.json");
    // The player's snapshots (made at login, or from a level's end).
    const std::filesystem::path snapshots = root / "cache" / "GameData" / std::to_string(playerId);
    std::filesystem::create_directories(snapshots);
    for (const auto type : {game::UserLvDataStorage::S_TypeName, game::BagDataStorage::S_TypeName,
                            game::UserAttDataStorage::S_TypeName})
        damage(snapshots / (std::string(type) + ".data"));

    e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
    client.LogErrors = true;
    ASSERT_TRUE(client.Start());
    EnterLobby(client, true);
    EXPECT_EQ(playerId, game::DataMgr::GetInstance()->Me->PlayerId);
    EXPECT_TRUE(client.Console.Contains("damaged settings file"));
    EXPECT_TRUE(client.Console.Contains(std::string(game::LastLoginInfo::kFileName) + " is damaged"));
    EXPECT_TRUE(client.Console.Contains(std::string(game::UserLvDataStorage::S_TypeName) + ".data"));
    auto info = game::LastLoginInfo::Read(game::LastLoginInfo::FilePath(), "");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(playerId, info->PlayerId);
    client.Stop();
}

}  // namespace
