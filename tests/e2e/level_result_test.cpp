// The result of a played level against the real server process when the server goes away: a
// level won during an outage is kept, the player is told so, and once the server is back on
// the same database the result is recorded by itself, once.

#include <algorithm>
#include <string>

#include "e2e_fixture.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/star/flow/lv_end_report.h"
#include "game/star/flow/star_logic.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "tests/game/star/bubble_texts.h"

namespace {

using e2e::E2eTest;
using e2e::InLevel;
using e2e::StateOf;
using e2e::WaitPlayLvId;
using game::GConst;

int Coins() { return game::DataMgr::GetInstance()->BagData->GetOwnCnt(protocol::PropId::Coins); }

bool InLobby(e2e::E2eClient& client) {
    return client.CurrentState() == GConst::StateKey::Lobby && !game::SwitchMgr::GetInstance()->IsSwitching();
}

TEST_F(E2eTest, ALevelWonDuringAMinuteOfOutageIsRecordedOnceWhenTheServerIsBack) {
    ASSERT_TRUE(StartServer());
    const int port = _server.Port();
    int coinsRecorded = 0;
    int waitLvAfter = 0;
    {
        e2e::E2eClient client(_profile, ServerUrl(port));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, true);
        const int firstLv = WaitPlayLvId();
        const int coinsBefore = Coins();
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Fight")));
        ASSERT_TRUE(client.RunUntil([&] { return InLevel(client); }));
        _server.Stop();

        // Played to its end by the biggest selections while nobody answers.
        game::StarLogic* logic = game::StarLogic::GetInstance();
        tools::GreedyPolicy policy;
        std::mt19937 rng(7);
        const std::string kept = localize::LocalizeMgr::Text(game::LvEndReport::S_KeptTextId);
        bool told = false;
        ASSERT_TRUE(client.RunUntil(
            [&] {
                const auto bubbles = game::testing::BubbleTexts();
                told = told || std::find(bubbles.begin(), bubbles.end(), kept) != bubbles.end();
                game::StarGame* level = logic->Game();
                if (level != nullptr && !logic->IsOver() && level->Desk() != nullptr &&
                    level->Desk()->CanTap) {
                    const auto move = policy.Choose(tools::BotTurn{*level, tools::BotProps{}, rng});
                    if (move && move->What == tools::BotAction::Kind::Tap)
                        game::StarTapScript::TapPlace(*level, move->Row, move->Col);
                }
                return logic->IsOver() && InLobby(client);
            },
            60 * 60 * 20));
        ASSERT_TRUE(logic->IsWin()) << "the first level is won by its biggest groups";
        EXPECT_TRUE(told) << "the player is told the result is kept";
        EXPECT_EQ(firstLv, WaitPlayLvId());
        EXPECT_EQ(1, logic->Report().KeptCount());

        // A minute of the outage: the result stays kept.
        EXPECT_FALSE(client.RunUntil([&] { return logic->Report().KeptCount() == 0; }, 60 * 60));
        EXPECT_EQ(firstLv, WaitPlayLvId());

        // Back on the same database: the kept report goes out by itself.
        ASSERT_TRUE(StartServer(port));
        ASSERT_TRUE(client.RunUntil([&] { return logic->Report().KeptCount() == 0; }, 60 * 30));
        waitLvAfter = WaitPlayLvId();
        EXPECT_NE(firstLv, waitLvAfter);
        coinsRecorded = Coins();
        EXPECT_GT(coinsRecorded, coinsBefore) << "the level's reward";
        client.Stop();
    }
    {
        // A new start reads what the server kept: the level once, nothing left to send.
        e2e::E2eClient client(_profile, ServerUrl(port));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, false);
        EXPECT_EQ(waitLvAfter, WaitPlayLvId());
        EXPECT_EQ(coinsRecorded, Coins());
        EXPECT_EQ(0, game::StarLogic::GetInstance()->Report().KeptCount());
        client.Stop();
    }
}

}  // namespace
