// From the lobby's buttons to the colour-upgrade, star-box and ranking windows, tapped through
// the pointer path of the whole game against the real server: the rankings loaded in the
// background on entering the lobby open at once, an upgrade without material is refused on the
// spot, and a level replayed from the star boxes starts at once.
#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "framework/sys/sys_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/rank_data.h"
#include "game/g_const.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/star_state.h"
#include "game/states/switch/switch_mgr.h"
#include "game/systems/rank/rank_sys.h"
#include "game/systems/rank/ui_rank_pop_up.h"
#include "game/systems/star_box/star_box_sys.h"
#include "game/systems/star_box/ui_star_box_pop_up.h"
#include "game/systems/user_att/ui_user_att_pop_up.h"
#include "game/systems/user_att/user_att_sys.h"
#include "ui/common/ui_bubble.h"
#include "ui/common/ui_common.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"

namespace {

using e2e::E2eTest;
using e2e::StateOf;
using game::GConst;
using game::RankDataType;

template <class T>
T* Sys() {
    return fw::SysMgr::GetInstance()->GetSys<T>();
}

bool BubbleShows(const std::string& text) {
    ui::UGUIRoot* root = ui::UGUIRoot::GetInstance();
    for (int i = 0; i < root->WndCount(); ++i) {
        ui::UIWnd* wnd = root->WndAt(i);
        auto* bubble = wnd ? dynamic_cast<ui::UIBubble*>(wnd->Controller) : nullptr;
        if (bubble != nullptr && bubble->Info() == text) return true;
    }
    return false;
}

TEST_F(E2eTest, LobbyButtonsLeadToTheUpgradeStarBoxAndRankingWindows) {
    ASSERT_TRUE(StartServer());
    e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
    ASSERT_TRUE(client.Start());
    EnterLobby(client, true);
    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    ASSERT_NE(nullptr, lobby->LobbyWnd());
    game::RankData& ranks = *game::DataMgr::GetInstance()->RankData;
    ASSERT_TRUE(client.RunUntil([&] {
        return ranks.DataIsInitByType(RankDataType::TotalRank) &&
               ranks.DataIsInitByType(RankDataType::WeekRank) &&
               ranks.DataIsInitByType(RankDataType::DayRank);
    })) << "entering the lobby loads the three rankings";

    // Rankings: already loaded, so the window opens without waiting; tabs switch at once.
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Rank")));
    game::UIRankPopUp* rank = Sys<game::RankSys>()->PopUp();
    ASSERT_NE(nullptr, rank);
    EXPECT_FALSE(ui::UICommon::GetInstance()->IsWaiting());
    ASSERT_TRUE(client.RunFrames(30));  // the window has popped in
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(rank, "Panel/Tabs/DayRankBtn")));
    EXPECT_EQ(RankDataType::DayRank, rank->ViewType());
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(rank, "Panel/CloseBtn")));
    EXPECT_EQ(nullptr, Sys<game::RankSys>()->PopUp());

    // Colour upgrades: a new player has no material, so the tap is refused on the spot.
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "AttMult")));
    game::UIUserAttPopUp* att = Sys<game::UserAttSys>()->PopUp();
    ASSERT_NE(nullptr, att);
    ASSERT_TRUE(client.RunFrames(90));  // the panels have slid in
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(att, "Panel/Colors/C2/UpLvBtn")));
    EXPECT_TRUE(BubbleShows("道具不足"));
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(att, "Panel/Close")));
    EXPECT_EQ(nullptr, Sys<game::UserAttSys>()->PopUp());

    // Star boxes: the first level is the one to play; its button starts it at once.
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "StarAward")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::StarBoxSys>()->PopUp() != nullptr; }));
    game::UIStarBoxPopUp* box = Sys<game::StarBoxSys>()->PopUp();
    ASSERT_TRUE(client.RunFrames(60));  // the lines have slid in
    ui::UIListView* list =
        box->Form->GetGameObject()->FindChild("Panel/List")->GetComponent<ui::UIListView>();
    engine::GameObject* replay = nullptr;
    for (ui::UIListViewItem* item : list->LiveItems())
        if (item->Index() == 0) replay = item->GetGameObject()->FindChild("Replay");
    ASSERT_NE(nullptr, replay);
    ASSERT_TRUE(client.Tap(replay));
    EXPECT_EQ(nullptr, Sys<game::StarBoxSys>()->PopUp());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.CurrentState() == GConst::StateKey::Star &&
               !game::SwitchMgr::GetInstance()->IsSwitching();
    }));
    auto* star = StateOf<game::StarState>(GConst::StateKey::Star);
    ASSERT_TRUE(star->HasArg());
    EXPECT_EQ(10001, star->LastArg().LevelId);
    client.Stop();
}

}  // namespace
