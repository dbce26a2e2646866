// The sign-in and the tasks from the lobby's own buttons, end to end against the real server: a
// newcomer's lobby shows no red dot, the sign-in button's calendar is signed with a tap on today,
// the award window closes to the bag's new coins, and the red dot lights for the sign-in task,
// which the achievements button's window claims, regroups and leaves nothing to claim.
#include <string>

#include "e2e_fixture.h"
#include "engine/prefab/prefab_link.h"
#include "framework/sys/sys_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/task_data.h"
#include "game/net/net_mgr.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/bag/bag_sys.h"
#include "game/systems/sign_in/sign_in_sys.h"
#include "game/systems/sign_in/ui_sign_in_pop_up.h"
#include "game/systems/task/task_sys.h"
#include "game/systems/task/ui_task_pop_up.h"
#include "protocol/prop_id.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"

namespace {

using e2e::E2eTest;
using e2e::OpenWnd;
using e2e::StateOf;
using game::GConst;

template <class T>
T* Sys() {
    return fw::SysMgr::GetInstance()->GetSys<T>();
}
bool Idle() { return game::NetMgr::GetInstance()->SessionCount() == 0; }
int Coins() { return game::DataMgr::GetInstance()->BagData->GetOwnCnt(protocol::PropId::Coins); }

TEST_F(E2eTest, TheLobbysSignInAndTaskButtonsSignInClaimTheReachedTaskAndPutOutTheRedDot) {
    ASSERT_TRUE(StartServer());
    e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
    ASSERT_TRUE(client.Start());
    EnterLobby(client, true);
    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    ASSERT_TRUE(client.RunUntil(Idle));
    EXPECT_FALSE(lobby->LobbyWnd()->IsTaskRedShown()) << "nothing reached yet";

    // The sign-in button: today's gift tapped, its award claimed.
    const int coins = Coins();
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "SignIn")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::SignInSys>()->PopUp() != nullptr; }));
    game::UISignInPopUp* signIn = Sys<game::SignInSys>()->PopUp();
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(signIn, "Panel/TempSign")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::BagSys>()->AwardPopUp() != nullptr; }));
    game::UIAwardPopUp* award = Sys<game::BagSys>()->AwardPopUp();
    int granted = 0;
    for (const auto& item : award->ShownEvent().AwardItemList)
        if (item.PropId == protocol::PropId::Coins) granted += item.Num;
    ASSERT_TRUE(client.RunUntil(Idle));
    EXPECT_EQ(coins + granted, Coins());
    ASSERT_TRUE(client.RunFrames(30));  // the window has popped in
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(award, "Panel/ClaimBtn")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::BagSys>()->AwardPopUp() == nullptr; }));
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(signIn, "Panel/CloseBtn")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::SignInSys>()->PopUp() == nullptr; }));

    // The next entry of the lobby (after a level, say) fetches the tasks in the background, and
    // the reached sign-in task lights the dot.
    Sys<game::TaskSys>()->OnStateChanged(GConst::StateKey::Lobby, GConst::StateKey::Lobby, {});
    ASSERT_TRUE(client.RunUntil([&] { return lobby->LobbyWnd()->IsTaskRedShown(); }));

    // The achievements button: the reached task first, claimed, regrouped after the award.
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Archv")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::TaskSys>()->PopUp() != nullptr && Idle(); }));
    const game::TaskData& tasks = *game::DataMgr::GetInstance()->TaskData;
    const game::RunningTaskInfo* first = tasks.GetTaskInfoByIndex(0);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(game::RunningTaskInfo::kClaimable, first->state);
    const int claimedId = first->id;
    ASSERT_TRUE(client.RunFrames(60));  // the lines have slid in
    game::UITaskPopUp* taskWnd = Sys<game::TaskSys>()->PopUp();
    auto* claim =
        taskWnd->List()->GetElemenet(0)->PLink()->Get<ui::UIButton>(game::UITaskPopUp::LineClaimBtn);
    ASSERT_NE(nullptr, claim);
    ASSERT_TRUE(client.Tap(claim->GetGameObject()));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::BagSys>()->AwardPopUp() != nullptr && Idle(); }));
    EXPECT_EQ(claimedId, tasks.GetTaskInfoByIndex(0)->id) << "in its place until the award closes";
    ASSERT_TRUE(client.RunFrames(30));
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(Sys<game::BagSys>()->AwardPopUp(), "Panel/ClaimBtn")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::BagSys>()->AwardPopUp() == nullptr && Idle(); }));
    EXPECT_EQ(claimedId, tasks.GetTaskInfos().back().id) << "claimed lines go last";
    EXPECT_EQ(game::RunningTaskInfo::kClaimed, tasks.GetTaskInfos().back().state);
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(taskWnd, "Panel/CloseBtn")));
    ASSERT_TRUE(client.RunUntil([] { return Sys<game::TaskSys>()->PopUp() == nullptr; }));
    ASSERT_TRUE(client.RunFrames(2));
    EXPECT_FALSE(lobby->LobbyWnd()->IsTaskRedShown()) << "nothing left to claim";
    EXPECT_FALSE(client.Console.Contains(engine::ConsoleLevel::Error, "code:"));
    client.Stop();
}

}  // namespace
