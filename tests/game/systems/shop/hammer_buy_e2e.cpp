// A hammer bought with coins in a level, end to end: the real game from the launch screen
// through the lobby's "Fight" into the first level, against the real server. The two hammers a
// newcomer owns are used first; the third pick pays its coin price, which leaves the bag at once,
// and the server's count then stands, whatever the bag believed.
#include <string>

#include "e2e_fixture.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/net/net_mgr.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/flow/star_logic.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "protocol/prop_id.h"

namespace {

using e2e::E2eTest;
using e2e::InLevel;
using e2e::StateOf;
using game::GConst;
namespace PropId = protocol::PropId;

int Own(int propId) { return game::DataMgr::GetInstance()->BagData->GetOwnCnt(propId); }

TEST_F(E2eTest, AHammerBoughtWithCoinsInALevelLowersThemAtOnceAndTheServerCountWins) {
    ASSERT_TRUE(StartServer());
    e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
    ASSERT_TRUE(client.Start());
    EnterLobby(client, true);
    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Fight")));
    ASSERT_TRUE(client.RunUntil([&] { return InLevel(client); }));
    game::StarGame* level = game::StarLogic::GetInstance()->Game();
    game::StarHud* hud = level->Hud();
    auto settled = [&] { return level->Desk()->CanTap && game::NetMgr::GetInstance()->SessionCount() == 0; };
    ASSERT_TRUE(client.RunUntil(settled));
    const int coins = Own(PropId::Coins);
    const int price = game::StarHud::GetBuySkillCoinPrice(PropId::Hammer);
    ASSERT_GE(coins, price);

    // Strikes the hammer at the best group's place once picked.
    auto strike = [&] {
        ASSERT_TRUE(client.Tap(hud->PropButtonGo(PropId::Hammer)));
        const auto place = game::StarTapScript::BestPlace(*level);
        ASSERT_TRUE(place.has_value());
        game::StarTapScript::TapPlace(*level, place->first, place->second);
        ASSERT_TRUE(client.RunFrames(2));  // the tap lands
        ASSERT_TRUE(client.RunUntil(settled));
    };
    const int hammers = Own(PropId::Hammer);
    for (int i = 0; i < hammers; ++i) strike();
    EXPECT_EQ(0, Own(PropId::Hammer));
    EXPECT_EQ(coins, Own(PropId::Coins)) << "hammers from the bag cost no coins";
    EXPECT_EQ(std::to_string(price), hud->ShownPrice(PropId::Hammer));

    // The bag believes in more coins than the server holds, as after an answer that was lost.
    game::DataMgr::GetInstance()->BagData->SyncBySvrChange({{PropId::Coins, coins + 1000}});
    ASSERT_TRUE(client.Tap(hud->PropButtonGo(PropId::Hammer)));
    EXPECT_EQ(coins + 1000 - price, Own(PropId::Coins)) << "the price leaves the bag at once";
    ASSERT_TRUE(client.RunUntil([] { return game::NetMgr::GetInstance()->SessionCount() == 0; }));
    EXPECT_EQ(coins - price, Own(PropId::Coins)) << "the server's count wins";
    // The bought hammer strikes and is reported; the server takes it.
    const auto place = game::StarTapScript::BestPlace(*level);
    ASSERT_TRUE(place.has_value());
    game::StarTapScript::TapPlace(*level, place->first, place->second);
    ASSERT_TRUE(client.RunFrames(2));
    ASSERT_TRUE(client.RunUntil(settled));
    EXPECT_EQ(0, Own(PropId::Hammer));
    EXPECT_EQ(coins - price, Own(PropId::Coins));
    EXPECT_FALSE(client.Console.Contains(engine::ConsoleLevel::Error, "Sync Sonsume"));
    client.Stop();
}

}  // namespace
