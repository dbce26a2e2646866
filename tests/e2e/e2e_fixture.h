#pragma once
// What every end-to-end test stands on: a profile folder and a real server process of its own,
// and the way from the launch screen to the lobby as a player taps it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e_client.h"
#include "framework/state/state_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/user_lv_data.h"
#include "game/g_const.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/flow/star_logic.h"
#include "game/star/result/ui_star_fail_pop_up.h"
#include "game/star/result/ui_star_win_pop_up.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch_state.h"
#include "game/states/switch/switch_mgr.h"
#include "server_harness.h"
#include "tools/bot/greedy_policy.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"

namespace e2e {

using game::GConst;

template <class T>
T* StateOf(const char* key) {
    return fw::StateMgr::IsValidate() ? dynamic_cast<T*>(fw::StateMgr::GetInstance()->GetState(key))
                                      : nullptr;
}

inline std::string ContentDir() {
    const char* src = std::getenv("MT_SOURCE_DIR");
    return std::string(src ? src : ".") + "/content";
}

inline int WaitPlayLvId() {
    const auto* lv = game::DataMgr::GetInstance()->UserLvData->GetWaitPlayLvCfg();
    return lv ? lv->Id : 0;
}

inline ui::UIWnd* OpenWnd(const char* path) { return ui::UGUIRoot::GetInstance()->GetUnClosedWnd(path); }

// Plays the level with the bot's greedy policy (the biggest selection on the board), each move
// tapped through the pointer whenever the board takes taps, until a result window stands; won
// tells which one. No props are used.
inline ui::UIWnd* PlayToTheEnd(E2eClient& client, bool& won) {
    game::StarLogic* logic = game::StarLogic::GetInstance();
    tools::GreedyPolicy policy;
    std::mt19937 rng(7);
    ui::UIWnd* result = nullptr;
    const bool ended = client.RunUntil(
        [&] {
            if ((result = OpenWnd(game::UIStarWinPopUp::kPath)) != nullptr) {
                won = true;
                return true;
            }
            if ((result = OpenWnd(game::UIStarFailPopUp::kPath)) != nullptr) {
                won = false;
                return true;
            }
            game::StarGame* level = logic->Game();
            if (level != nullptr && !logic->IsOver() && level->Desk() != nullptr && level->Desk()->CanTap) {
                const auto move = policy.Choose(tools::BotTurn{*level, tools::BotProps{}, rng});
                if (move && move->What == tools::BotAction::Kind::Tap)
                    game::StarTapScript::TapPlace(*level, move->Row, move->Col);
            }
            return false;
        },
        60 * 60 * 20);
    return ended ? result : nullptr;
}

// In a level on screen, the curtain open and the level entered.
inline bool InLevel(E2eClient& client) {
    game::StarLogic* logic = game::StarLogic::GetInstance();
    return client.CurrentState() == GConst::StateKey::Star &&
           !game::SwitchMgr::GetInstance()->IsSwitching() && logic->Game() != nullptr && !logic->IsLoading();
}

class E2eTest : public ::testing::Test {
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
    static void EnterLobby(E2eClient& client, bool expectConsent) {
        auto* launch = StateOf<game::LaunchState>(GConst::StateKey::Launch);
        ASSERT_NE(nullptr, launch);
        ASSERT_TRUE(client.RunUntil(
            [&] { return launch->IsAskingConsent() || client.CurrentState() != GConst::StateKey::Launch; }));
        EXPECT_EQ(expectConsent, launch->IsAskingConsent());
        if (launch->IsAskingConsent()) {
            ASSERT_NE(nullptr, launch->AgreePopUp());
            ASSERT_TRUE(client.Tap(E2eClient::Find(launch->AgreePopUp().get(), "Panel/Agree")));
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

}  // namespace e2e
