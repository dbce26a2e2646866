// A newcomer's first levels end to end: "Fight" in the lobby, the level played by the greedy
// policy through the real pointer path, the report accepted by the server, the result window,
// the next level from it, then back to the lobby; a new start of the client sees the progress.

#include <memory>
#include <string>

#include "e2e_fixture.h"
#include "game/cfg/level_cfg.h"
#include "game/data/data_mgr.h"
#include "game/data/user_lv_data.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/flow/star_logic.h"
#include "game/star/result/ui_star_fail_pop_up.h"
#include "game/star/result/ui_star_win_pop_up.h"
#include "game/states/lobby/lobby_env.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"

namespace {

using e2e::E2eTest;
using e2e::InLevel;
using e2e::PlayToTheEnd;
using e2e::StateOf;
using e2e::WaitPlayLvId;
using game::GConst;

TEST_F(E2eTest, ALevelPlayedToItsEndLeadsToTheNextAndBackToTheLobbyAndTheProgressStays) {
    ASSERT_TRUE(StartServer());
    int waitLvAfter = 0;
    {
        e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, true);
        const int firstLv = WaitPlayLvId();
        ASSERT_GT(firstLv, 0);
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Fight")));
        ASSERT_TRUE(client.RunUntil([&] { return InLevel(client); }));
        game::StarLogic* logic = game::StarLogic::GetInstance();
        EXPECT_EQ(firstLv, logic->LvCfgId());

        bool won = false;
        ui::UIWnd* result = PlayToTheEnd(client, won);
        ASSERT_NE(nullptr, result);
        // The first level is won by the greedy policy, and the server took the report.
        ASSERT_TRUE(won);
        EXPECT_EQ(0, logic->CachedRsp().code);
        EXPECT_NE(firstLv, WaitPlayLvId());

        // "GoNext": the next level on the same screen.
        ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(result->Controller, "Panel/GoNext")));
        ASSERT_TRUE(client.RunUntil([&] { return logic->EnteredLvCount() == 2 && InLevel(client); }));
        EXPECT_EQ(WaitPlayLvId(), logic->LvCfgId());
        result = PlayToTheEnd(client, won);
        ASSERT_NE(nullptr, result);

        // "GoLobby": the curtain back, and the lobby shows the level to play now.
        ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(result->Controller, "Panel/GoLobby")));
        ASSERT_TRUE(client.RunUntil([&] {
            return client.CurrentState() == GConst::StateKey::Lobby &&
                   !game::SwitchMgr::GetInstance()->IsSwitching();
        }));
        waitLvAfter = WaitPlayLvId();
        EXPECT_GT(waitLvAfter, firstLv);
        const auto digits = game::LobbyEnv::SplitLv(waitLvAfter);
        EXPECT_EQ(digits.Shown, lobby->Env()->ShownDigitCount());
        client.Stop();
    }
    {
        // A new start logs the same account in and goes on from where it stopped.
        e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, false);
        EXPECT_EQ(waitLvAfter, WaitPlayLvId());
        client.Stop();
    }
}

}  // namespace
