// The sign-in, task and shop flows end to end: the headless client under the virtual clock
// against the real server process on loopback with a temporary SQLite file and the packaged
// tables, driven by the events the lobby and the level send.
#include <atomic>
#include <ctime>
#include <optional>
#include <string>

#include "engine/prefab/prefab_link.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/prop_cfg.h"
#include "game/data/task_data.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/sign_in/ui_sign_in_pop_up.h"
#include "game/systems/task/ui_task_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "protocol/prop_id.h"
#include "protocol/sync_consume_proto.h"
#include "server_harness.h"
#include "tests/game/systems/award/real_server_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"

namespace game::testing {
namespace {

namespace PropId = protocol::PropId;
// The sign-in task of the packaged tables: one sign-in reaches it.
constexpr int kSignInTaskId = 801;

// Each test gets a fresh player on the server that the suite shares, so claims made in one test do
// not use up another's. The tests read the player data by reference and check it after every
// answer against the counts held before.
class Meta1FlowsE2E : public RealServerSysTest {
protected:
    void SetUp() override {
        RealServerSysTest::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp. Without this check the
        // login would still go out with no server or no synced time behind it.
        if (HasFatalFailure()) return;
        LogIn();
    }
    void LogIn() {
        static std::atomic<int> n{0};
        protocol::LoginReq req;
        // The counter keeps accounts apart within one process and the clock keeps runs apart, for
        // example "meta1-2-" followed by the seconds. A repeated id would bring back a player who
        // has already signed in today.
        req.account_id = "meta1-" + std::to_string(++n) + "-" + std::to_string(std::time(nullptr));
        req.device_id = "device-" + req.account_id;
        req.name = "Tester";
        std::optional<std::string> answer;
        // An error is stored as an empty string rather than left unset, so the wait below ends at
        // once and the parse reports the failure instead of the real-time guard.
        NetMgr::GetInstance()->SendNetPostReq(
            protocol::ApiPath::Login, req,
            [&](bool isError, const std::string& t) { answer = isError ? std::string() : t; });
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
        protocol::LoginRsp rsp;
        ASSERT_TRUE(engine::json::FromJson(*answer, rsp)) << *answer;
        ASSERT_EQ(0, rsp.code) << rsp.message;
        ASSERT_TRUE(rsp.data.has_value());
        NetMgr::GetInstance()->AccessToken = rsp.data->login_token;
        // Profile and bag are both filled from this one answer, so the counts a test reads first
        // are the server's own.
        Me().InitByRsp(*rsp.data);
        Bag().LoadByLogin(*rsp.data);
    }
    // Leaves the award window open for the caller to claim. A failed ASSERT in here returns only
    // from this helper, so the caller checks for the award window again.
    void SignInToday() {
        Send(EventId::OpenSignInPopUp);
        ASSERT_TRUE(PumpUntilAnswered());
        Frames(1);
        UISignInPopUp* popUp = Sys<SignInSys>()->PopUp();
        ASSERT_NE(nullptr, popUp);
        popUp->Action("TempSign");
        ASSERT_TRUE(PumpUntilAnswered());
        Frames(1);
    }
    // Looked up on each call, because claiming closes the window and the tests then expect nullptr
    // here.
    static UIAwardPopUp* Award() { return Sys<BagSys>()->AwardPopUp(); }
};

TEST_F(Meta1FlowsE2E, SigningInTodayShowsTheAwardAndTheBagTakesTheServerCounts) {
    Send(EventId::OpenSignInPopUp);
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    // A reference to the live model, not a copy: the checks after the claim read the new state
    // through it.
    const SignInData& calendar = *DataMgr::GetInstance()->SignInData;
    ASSERT_FALSE(calendar.TodayIsSignIn()) << "a new player has today to claim";
    const RunningSignInInfo* today = calendar.GetSignInInfoByIndex(0);
    ASSERT_NE(nullptr, today);
    ASSERT_FALSE(today->award.empty());
    const int prop = today->award.front().propId;
    const int before = Own(prop);

    Sys<SignInSys>()->PopUp()->Action("TempSign");
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    ASSERT_NE(nullptr, Award());
    // Copied, since the window that holds the list is closed before the amount is needed for the
    // last check.
    const PropItem granted = Award()->ShownEvent().AwardItemList.front();
    EXPECT_EQ(prop, granted.PropId);
    // The grant counts once: with 100 held and 50 granted the bag must show 150, not 200 from
    // adding the award on top of the server's count.
    EXPECT_EQ(before + granted.Num, Own(prop)) << "the server's count after the grant";
    EXPECT_TRUE(calendar.TodayIsSignIn());
    EXPECT_EQ(2, calendar.GetSignInInfoByIndex(0)->status);
    Award()->Action("ClaimBtn");
    EXPECT_EQ(nullptr, Award());

    // Today is taken: a second claim (a few seconds later, so not a replay of the first body)
    // is refused and shown, and the bag stays.
    Frames(180);
    // Calls the system directly, so the second request does not depend on what the window still
    // offers after the first claim.
    Sys<SignInSys>()->SignInToday();
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    // Compares the whole list, so a second bubble fails the test as surely as a missing one.
    EXPECT_EQ(std::vector<std::string>{SysNetRsp::kSvrDataError}, Bubbles());
    EXPECT_EQ(before + granted.Num, Own(prop));
    EXPECT_FALSE(Common().IsWaiting());
}

TEST_F(Meta1FlowsE2E, AReachedTaskClaimedShowsItsAwardAndTheListRegroupsAfterTheWindowCloses) {
    SignInToday();
    ASSERT_NE(nullptr, Award());
    Award()->Action("ClaimBtn");
    Send(EventId::OpenTaskPopUp);
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    UITaskPopUp* popUp = Sys<TaskSys>()->PopUp();
    ASSERT_NE(nullptr, popUp);
    const TaskData& tasks = *DataMgr::GetInstance()->TaskData;
    // With a single task the first and last line would be the same, and the regrouping could not
    // be seen.
    ASSERT_GE(tasks.GetTaskInfos().size(), 2u);
    ASSERT_EQ(kSignInTaskId, tasks.GetTaskInfoByIndex(0)->id) << "the reached task comes first";
    ASSERT_EQ(RunningTaskInfo::kClaimable, tasks.GetTaskInfoByIndex(0)->state);
    // Taken by value because index 0 names a different task once the list has regrouped.
    const RunningAwardInfo award = tasks.GetTaskInfoByIndex(0)->awardInfos.front();
    const int before = Own(award.propId);

    ui::UIListViewItem* line = popUp->List()->GetElemenet(0);
    // Runs the button's handlers directly, so the line's position on screen and hit testing play
    // no part.
    for (auto& click : line->PLink()->Get<ui::UIButton>(UITaskPopUp::LineClaimBtn)->onClick) click();
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    EXPECT_EQ(kSignInTaskId, tasks.GetTaskInfoByIndex(0)->id) << "in its place until the award window closes";
    EXPECT_EQ(RunningTaskInfo::kClaimed, tasks.GetTaskInfoByIndex(0)->state);
    EXPECT_EQ(before + static_cast<int>(award.count), Own(award.propId));
    ASSERT_NE(nullptr, Award());
    // Closing the award window is what releases the regrouping, so the order is checked on both
    // sides of this call.
    Award()->Action("ClaimBtn");
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    EXPECT_EQ(kSignInTaskId, tasks.GetTaskInfos().back().id) << "claimed lines go last";
    EXPECT_NE(kSignInTaskId, tasks.GetTaskInfoByIndex(0)->id);
    EXPECT_EQ(RunningTaskInfo::kClaimed, tasks.GetTaskInfos().back().state);
    EXPECT_NE(nullptr, Sys<TaskSys>()->PopUp());
    EXPECT_FALSE(Common().IsWaiting());
    EXPECT_TRUE(Bubbles().empty());
}

TEST_F(Meta1FlowsE2E, AHammerBoughtWithCoinsLowersThemAtOnceAndTheServerCountWins) {
    const PropCfgEntry* hammer = CfgMgr::GetInstance()->GetCfg<PropCfg>()->GetEntryByKey(PropId::Hammer);
    ASSERT_NE(nullptr, hammer);
    const int serverCoins = Own(PropId::Coins);
    ASSERT_GE(serverCoins, hammer->CoinPrice);
    // The bag believes in more coins than the server holds, as after a lost answer.
    Bag().SyncBySvrChange({{PropId::Coins, serverCoins + 1000}});
    // Created after the bag was raised, so the count covers only the purchase and its answer.
    EventCounter changed(EventId::BagChanged);
    SyncConsumePropArg buy;
    buy.PropId = PropId::Coins;
    buy.ConsumeCnt = hammer->CoinPrice;
    buy.Source = protocol::ConsumeScene::Hammer;
    // The checks follow with no frame in between, so the handler has to lower the coins inside
    // this call. With 500 on the server and a price of 100, the bag goes from 1500 to 1400 here
    // and to 400 with the answer.
    Send(EventId::SyncConsumeProp, &buy);
    EXPECT_EQ(serverCoins + 1000 - hammer->CoinPrice, Own(PropId::Coins)) << "at once";
    EXPECT_EQ(1, changed.Count);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(serverCoins - hammer->CoinPrice, Own(PropId::Coins)) << "the server's count wins";
    // One change for the local deduction and one for the server's absolute count.
    EXPECT_EQ(2, changed.Count);
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
    EXPECT_TRUE(Bubbles().empty());
}

}  // namespace
}  // namespace game::testing
