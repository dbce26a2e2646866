// The result of a played level against the real server process when the server goes away: a
// level won during an outage is kept, the player is told so, and once the server is back on
// the same database the result is recorded, once: by the running game on its own, or by the
// next start of the game after its login.

#include <algorithm>
#include <random>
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

using e2e::InLevel;
using e2e::StateOf;
using e2e::WaitPlayLvId;
using game::GConst;

int Coins() { return game::DataMgr::GetInstance()->BagData->GetOwnCnt(protocol::PropId::Coins); }

int KeptCount() { return game::StarLogic::GetInstance()->Report().KeptCount(); }

bool InLobby(e2e::E2eClient& client) {
    return client.CurrentState() == GConst::StateKey::Lobby && !game::SwitchMgr::GetInstance()->IsSwitching();
}

class OutageTest : public e2e::E2eTest {
protected:
    // A first start into the lobby, then the first level played to its end by the biggest
    // selections while the server is stopped, and a minute of the outage in the lobby.
    void WinTheFirstLevelDuringAMinuteOfOutage(e2e::E2eClient& client) {
        EnterLobby(client, true);
        _firstLv = WaitPlayLvId();
        _coinsBefore = Coins();
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Fight")));
        ASSERT_TRUE(client.RunUntil([&] { return InLevel(client); }));
        _server.Stop();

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
        EXPECT_EQ(_firstLv, WaitPlayLvId());
        EXPECT_EQ(1, KeptCount());

        // The result stays kept while nobody answers.
        EXPECT_FALSE(client.RunUntil([&] { return KeptCount() == 0; }, 60 * 60));
        EXPECT_EQ(_firstLv, WaitPlayLvId());
    }
    // The level is recorded, with its reward.
    void ExpectRecorded() {
        EXPECT_EQ(0, KeptCount());
        _waitLvAfter = WaitPlayLvId();
        EXPECT_NE(_firstLv, _waitLvAfter);
        _coinsRecorded = Coins();
        EXPECT_GT(_coinsRecorded, _coinsBefore) << "the level's reward";
    }
    // A new start reads what the server kept: the level once, nothing left to send.
    void ExpectKeptOnceByTheServer(int port) {
        e2e::E2eClient client(_profile, ServerUrl(port));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, false);
        EXPECT_EQ(_waitLvAfter, WaitPlayLvId());
        EXPECT_EQ(_coinsRecorded, Coins());
        EXPECT_EQ(0, KeptCount());
        client.Stop();
    }

    int _firstLv = 0;
    int _coinsBefore = 0;
    int _coinsRecorded = 0;
    int _waitLvAfter = 0;
};

TEST_F(OutageTest, ALevelWonDuringAMinuteOfOutageIsRecordedOnceWhenTheServerIsBack) {
    ASSERT_TRUE(StartServer());
    const int port = _server.Port();
    {
        e2e::E2eClient client(_profile, ServerUrl(port));
        ASSERT_TRUE(client.Start());
        WinTheFirstLevelDuringAMinuteOfOutage(client);
        // Back on the same database: the kept report goes out by itself.
        ASSERT_TRUE(StartServer(port));
        ASSERT_TRUE(client.RunUntil([&] { return KeptCount() == 0; }, 60 * 30));
        ExpectRecorded();
        client.Stop();
    }
    ExpectKeptOnceByTheServer(port);
}

TEST_F(OutageTest, ALevelWonBeforeTheGameQuitDuringAnOutageIsRecordedAfterTheNextLogin) {
    ASSERT_TRUE(StartServer());
    const int port = _server.Port();
    {
        e2e::E2eClient client(_profile, ServerUrl(port));
        ASSERT_TRUE(client.Start());
        WinTheFirstLevelDuringAMinuteOfOutage(client);
        client.Stop();
    }
    ASSERT_TRUE(StartServer(port));
    {
        // The report kept on disk goes out once the next start has logged in.
        e2e::E2eClient client(_profile, ServerUrl(port));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, false);
        ASSERT_TRUE(client.RunUntil([&] { return KeptCount() == 0; }, 60 * 30));
        ExpectRecorded();
        client.Stop();
    }
    ExpectKeptOnceByTheServer(port);
}

}  // namespace
