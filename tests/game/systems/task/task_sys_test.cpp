// Tasks and achievements against a stand-in server: the lines as the lists say (grouped, bounded,
// unknown ones left out), a claim that keeps its line in place until the award window closes and
// the refetch regroups it, achievement levels, the red dot, the tabs, the countdown and failures.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/transform.h"
#include "framework/base/composite_format.h"
#include "game/data/task_data.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/task/ui_task_pop_up.h"
#include "protocol/api_path.h"
#include "tests/game/systems/award/meta_sys_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"

namespace game::testing {
namespace {

// One path brings both lists, while a claim goes to the path of its own kind. Each serves as the
// key for the canned answer and for counting requests, so a refetch of the lists is not mixed up
// with a claim.
const std::string kList(protocol::ApiPath::AchievementTaskList);
const std::string kTask(protocol::ApiPath::Task);
const std::string kAchievement(protocol::ApiPath::Achievement);
using Line = UITaskPopUp::Line;

// Tasks as the server sends them: claimed, claimable (7 of 5), unknown to the table, in progress.
std::string Lists(int task101Status = 1) {
    // Status 1 marks a task as claimed. With status 0 the counts decide: task 401 at 7 of 5 is
    // claimable, task 301 at 20 of 200 is in progress. Achievements carry no status, so 600 of 500
    // is claimable and 4 of 10 is not. Many expected orders, counts and fractions below come from
    // these numbers.
    return R"({"code":0,"message":"","data":{"task_list":{"task_list":[
      {"task_id":101,"task_num":3,"num":3,"status":)" +
           std::to_string(task101Status) + R"(,"award":[{"prop_id":1,"prop_num":50}]},
      {"task_id":401,"task_num":7,"num":5,"status":0,"award":[{"prop_id":1,"prop_num":80},{"prop_id":13,"prop_num":1}]},
      {"task_id":999,"task_num":9,"num":1,"status":0,"award":[{"prop_id":1,"prop_num":1}]},
      {"task_id":301,"task_num":20,"num":200,"status":0,"award":[{"prop_id":1,"prop_num":30}]}]},
      "achievement_list":{"achievement_list":[
      {"achievement_id":1,"achievement_level":1,"achievement_total":4,"num":10,"award":[{"prop_id":1,"prop_num":100}]},
      {"achievement_id":2,"achievement_level":5,"achievement_total":600,"num":500,"award":[{"prop_id":13,"prop_num":2}]}]}}})";
}

// Drives the task window through the same events, clicks and actions as the game, then compares
// the data with what the window's parts show. A test sets the canned answer first, triggers the
// request, pumps until it is answered and runs a frame before reading lines.
class TaskSysTest : public MetaSysTest {
protected:
    static TaskSys* System() { return Sys<TaskSys>(); }
    static UITaskPopUp* PopUp() { return System()->PopUp(); }
    static TaskData& Data() { return *DataMgr::GetInstance()->TaskData; }
    // The answer is routed before the event goes out, because the event starts the request at once
    // and the wait is checked right after it. Returns false when the answer does not come or no
    // window stands afterwards, so callers assert it before touching PopUp().
    bool Open(const std::string& lists = Lists()) {
        stub.Route(kList, 200, lists);
        Send(EventId::OpenTaskPopUp);
        EXPECT_TRUE(Common().IsWaiting());
        const bool answered = PumpUntilAnswered();
        Frames(1);
        return answered && PopUp() != nullptr;
    }
    static std::vector<int> Ids(const std::vector<RunningTaskInfo>& lines) {
        std::vector<int> out;
        for (const auto& l : lines) out.push_back(l.id);
        return out;
    }
    static std::vector<int> States(const std::vector<RunningTaskInfo>& lines) {
        std::vector<int> out;
        for (const auto& l : lines) out.push_back(l.state);
        return out;
    }
    // The index is the position in the list of the tab shown, not a task id. The window must be
    // open and the line must exist, since nothing here checks for null.
    engine::PrefabLink* LineAt(int i) { return PopUp()->List()->GetElemenet(i)->PLink(); }
    // Reads the part's own active flag, not that of its parents. A part the line does not have
    // counts as not shown.
    bool Shown(int line, int part) {
        auto* c = LineAt(line)->GetCacheComponent(part);
        return c != nullptr && c->GetGameObject()->ActiveSelf();
    }
    template <class T>
    static bool ElementShown(int element) {
        auto* c = PopUp()->Form->Get<T>(element);
        return c != nullptr && c->GetGameObject()->ActiveSelf();
    }
    // Runs the button's listeners directly, with no tap position and no check that the button is
    // active. A second call therefore reaches the code behind the button even while a request is
    // waiting.
    void Claim(int line) {
        for (auto& click : LineAt(line)->Get<ui::UIButton>(Line::LineClaimBtn)->onClick) click();
    }
};

TEST_F(TaskSysTest, TheListsShowClaimableThenInProgressThenClaimedWithoutUnknownLines) {
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Common().IsWaiting());
    EXPECT_EQ((std::vector<int>{401, 301, 101}), Ids(Data().GetTaskInfos()));
    EXPECT_EQ((std::vector<int>{1, 0, 2}), States(Data().GetTaskInfos()));
    EXPECT_EQ((std::vector<int>{2, 1}), Ids(Data().GetAchievementInfos()));
    ASSERT_EQ(3, PopUp()->List()->GetElementAmount());
    // A task past its target: a full bar, the count bounded.
    EXPECT_EQ("5/5", LineAt(0)->Get<engine::Text>(Line::LineProgress)->GetText());
    EXPECT_FLOAT_EQ(1.0f, LineAt(0)->Get<engine::Image>(Line::LineBar)->FillAmount);
    // Task 301 stands at 20 of 200, so a tenth of the bar is filled.
    EXPECT_FLOAT_EQ(0.1f, LineAt(1)->Get<engine::Image>(Line::LineBar)->FillAmount);
    // The description is filled with the target, 5, and not with the 7 reached.
    EXPECT_EQ(fw::CompositeFormat::Format(Text("12004"), 5),
              LineAt(0)->Get<engine::Text>(Line::LineDesc)->GetText());
    EXPECT_TRUE(Shown(0, Line::LineClaimBtn));
    EXPECT_TRUE(Shown(0, Line::LineBgFinished));
    EXPECT_TRUE(Shown(1, Line::LineInProgressMark));
    EXPECT_FALSE(Shown(1, Line::LineClaimBtn));
    EXPECT_TRUE(Shown(2, Line::LineClaimedMark));
    // Award slots follow one another from LineFirstAward, so +1 is the second award and +2 a third
    // that task 401 does not have.
    EXPECT_TRUE(Shown(0, Line::LineFirstAward + 1)) << "two awards, two slots";
    EXPECT_FALSE(Shown(0, Line::LineFirstAward + 2));
    // Each award slot is a prefab link of its own inside the line's link, and its element 1 is the
    // count text.
    EXPECT_EQ("x80",
              LineAt(0)->Get<engine::PrefabLink>(Line::LineFirstAward)->Get<engine::Text>(1)->GetText());
    // On the task tab the achievement tab's dot tells of its claimable line.
    EXPECT_TRUE(ElementShown<engine::Image>(UITaskPopUp::ElemAchievementRedHint));
    // Task 401 is claimable, yet its tab shows no dot while it is the open one.
    EXPECT_FALSE(ElementShown<engine::Image>(UITaskPopUp::ElemTaskRedHint));
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
}

TEST_F(TaskSysTest, AClaimedTaskStaysInPlaceUntilTheAwardWindowClosesAndTheRefetchMovesItLast) {
    ASSERT_TRUE(Open());
    stub.Route(kTask, 200, R"({"code":0,"message":"","data":{"task_id":401,"task_num":7,"num":5,"status":1,
        "award":[{"prop_id":1,"prop_num":80},{"prop_id":13,"prop_num":1}]},
        "player_source_data":[{"prop_id":1,"prop_num":580},{"prop_id":13,"prop_num":3}]})");
    Claim(0);
    Claim(0);  // a second tap while waiting sends nothing
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    ASSERT_EQ(1, stub.Hits(kTask));
    EXPECT_EQ(401, nlohmann::json::parse(stub.Requests().back().Body)["task_id"]);
    EXPECT_EQ(0, PopUp()->CurSelectRewardIndex());
    // The claim changes the line's state but not the order, so the line does not jump away under
    // the award window.
    EXPECT_EQ((std::vector<int>{401, 301, 101}), Ids(Data().GetTaskInfos()));
    EXPECT_TRUE(Shown(0, Line::LineClaimedMark)) << "claimed in its place";
    // The bag ends at the counts in player_source_data, 580 and 3, which are totals and not the
    // award's 80 and 1.
    EXPECT_EQ(580, Own(1));
    EXPECT_EQ(3, Own(13));
    UIAwardPopUp* award = Sys<BagSys>()->AwardPopUp();
    ASSERT_NE(nullptr, award);
    EXPECT_EQ(2u, award->ShownEvent().AwardItemList.size());

    stub.Route(kList, 200, Lists());
    std::string regrouped = Lists();
    // Turns only task 401 into a claimed one, as no other entry has 7 of 5. The 31 is the length
    // of the text searched for. If Lists() changes that text, find returns npos and replace
    // throws.
    regrouped.replace(regrouped.find(R"("task_num":7,"num":5,"status":0)"), 31,
                      R"("task_num":7,"num":5,"status":1)");
    stub.Route(kList, 200, regrouped);
    // Opening the window has already asked for the lists, so the count is taken here to show that
    // closing the award window adds exactly one request.
    const int lists = stub.Hits(kList);
    award->Action("ClaimBtn");
    EXPECT_TRUE(Common().IsWaiting());
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    EXPECT_EQ(lists + 1, stub.Hits(kList));
    // Tasks 101 and 401 are now both claimed and stand in the order the server sent them, behind
    // 301.
    EXPECT_EQ((std::vector<int>{301, 101, 401}), Ids(Data().GetTaskInfos()));
    EXPECT_TRUE(Shown(2, Line::LineClaimedMark));
    EXPECT_FALSE(Common().IsWaiting());
}

TEST_F(TaskSysTest, AClaimedAchievementBecomesItsNextLevelOrStaysClaimedAtTheEndOfItsChain) {
    ASSERT_TRUE(Open());
    PopUp()->Action("TitleAchieve");
    Frames(1);
    ASSERT_EQ(2, PopUp()->List()->GetElementAmount());
    // The answer holds the level just claimed and the one after it. The line takes over the next
    // level: 600 of 1000, so it is in progress again, still at index 0.
    stub.Route(kAchievement, 200, R"({"code":0,"message":"","data":{
        "last_achievement":{"achievement_id":2,"achievement_level":4,"achievement_total":600,"num":500,
                            "award":[{"prop_id":13,"prop_num":2}]},
        "next_achievement":{"achievement_id":2,"achievement_level":5,"achievement_total":600,"num":1000,
                            "award":[{"prop_id":13,"prop_num":3}]}}})");
    Claim(0);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(2, nlohmann::json::parse(stub.Requests().back().Body)["achievement_id"]);
    const RunningTaskInfo* next = Data().GetAchievementInfoByIndex(0);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(1000, next->targetCount);
    EXPECT_EQ(RunningTaskInfo::kInProgress, next->state);
    ASSERT_NE(nullptr, Sys<BagSys>()->AwardPopUp());
    Sys<BagSys>()->AwardPopUp()->Action("ClaimBtn");
    ASSERT_TRUE(PumpUntilAnswered());

    // The last level of a chain has no next one.
    stub.Route(kAchievement, 200, R"({"code":0,"message":"","data":{"last_achievement":{"achievement_id":2,
        "achievement_level":5,"achievement_total":600,"num":500,"award":[{"prop_id":13,"prop_num":2}]}}})");
    Claim(0);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(RunningTaskInfo::kClaimed, Data().GetAchievementInfoByIndex(0)->state);
    // Neither claim answer carries player_source_data, and that logs no error.
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
}

TEST_F(TaskSysTest, EnteringTheLobbyLightsTheRedDotQuietlyAndClosingTheWindowRecountsIt) {
    EventCounter red(EventId::TaskHintRed);
    // Starts at -1 so that an event with a count of 0 could be told from no event.
    int count = -1;
    red.Seen = [&](const fw::EventArg* arg) {
        count = static_cast<const TaskHintRedEvent*>(arg)->NeedReceivedCount;
    };
    stub.Route(kList, 200, Lists());
    System()->OnStateChanged("StateLogin", "StateLobby", {});
    EXPECT_FALSE(Common().IsWaiting()) << "in the background";
    ASSERT_TRUE(PumpUntilAnswered());
    ASSERT_EQ(1, red.Count);
    EXPECT_EQ(2, count) << "one task and one achievement";
    // Other states fetch nothing; failures in the background show nothing.
    System()->OnStateChanged("StateLobby", "StateStar", {});
    Frames(3);
    EXPECT_EQ(1, stub.Hits(kList));
    // Three failures in turn: an empty body sent with status 500, a code other than 0, and code 0
    // without data. None of them sends the red dot event, so the earlier count stands.
    for (const char* body : {"", R"({"code":9,"message":"down"})", R"({"code":0,"message":""})"}) {
        stub.Route(kList, body[0] ? 200 : 500, body);
        System()->OnStateChanged("StateStar", "StateLobby", {});
        ASSERT_TRUE(PumpUntilAnswered());
    }
    Frames(1);
    EXPECT_EQ(1, red.Count);
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "code:9   message:down"));

    ASSERT_TRUE(Open());
    PopUp()->Action("CloseBtn");
    EXPECT_EQ(nullptr, PopUp());
    // Opening and closing the window add one event between them.
    EXPECT_EQ(2, red.Count);
}

TEST_F(TaskSysTest, TabsSwitchOnlyToTheOtherTabAndTheCountdownShowsOnTheTaskTab) {
    ASSERT_TRUE(Open());
    // The slide must be over, or the position taken as settled would still be moving and the
    // comparisons below would mean nothing.
    Frames(60);  // the lines have slid in
    auto firstX = [&] { return PopUp()->List()->GetElemenet(0)->GetTransform()->LocalPosition().x; };
    const float settled = firstX();
    PopUp()->Action("TitleTask");
    Frames(1);
    EXPECT_FLOAT_EQ(settled, firstX()) << "the tab shown already: nothing happens";
    PopUp()->Action("TitleAchieve");
    Frames(1);
    EXPECT_GT(firstX(), settled) << "the other tab's lines slide in from the right";
    EXPECT_EQ(UITaskShowType::Achievement, PopUp()->ShowType());
    EXPECT_EQ(2, PopUp()->List()->GetElementAmount());
    // The dots have swapped: task 401 now lights the tab that is hidden, and achievement 2 no
    // longer lights its own.
    EXPECT_TRUE(ElementShown<engine::Image>(UITaskPopUp::ElemTaskRedHint));
    EXPECT_FALSE(ElementShown<engine::Image>(UITaskPopUp::ElemAchievementRedHint));
    EXPECT_FALSE(ElementShown<engine::Text>(UITaskPopUp::ElemTaskCDTimeText));
    PopUp()->Action("TitleTask");
    // The one-second timer writes the countdown again: compared in the frame it did, since the
    // time left moves on with every frame after it.
    engine::Text* countdown = PopUp()->Form->Get<engine::Text>(UITaskPopUp::ElemTaskCDTimeText);
    // Emptied so that the first text seen again must come from the timer. The loop is bounded, so
    // a timer that never fires ends in a failed comparison and not in a hang.
    countdown->SetText("");
    for (int i = 0; i < 61 && countdown->GetText().empty(); ++i) Frames(1);
    EXPECT_EQ(
        fw::CompositeFormat::Format(Text("11005"), UITaskPopUp::FormatTime(SysNetRsp::CurSvrSecondTime())),
        countdown->GetText());
    EXPECT_TRUE(ElementShown<engine::Text>(UITaskPopUp::ElemTaskCDTimeText));
    EXPECT_EQ("00:00:59", UITaskPopUp::FormatTime(59));
    // 3725 seconds are 3600 + 120 + 5, with each field padded to two digits.
    EXPECT_EQ("01:02:05", UITaskPopUp::FormatTime(3725));
    EXPECT_EQ("11:06:40", UITaskPopUp::FormatTime(40000));
}

TEST_F(TaskSysTest, AListThatFailsOrLacksAListShowsWhyAndOpensNothing) {
    struct Case {
        int Status;
        const char* Body;
        std::string Bubble;
    };
    // A transport failure, a refusal by code and an answer without the achievement list each have
    // their own bubble. The server's message "no" is not what the player sees.
    const Case cases[] = {
        {500, "", Text("10501")},
        {200, R"({"code":7,"message":"no"})", SysNetRsp::kSvrDataError},
        {200, R"({"code":0,"message":"","data":{"task_list":{"task_list":[]}}})", SysNetRsp::kSvrDataEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        stub.Route(kList, c.Status, c.Body);
        Send(EventId::OpenTaskPopUp);
        ASSERT_TRUE(PumpUntilAnswered());
        Frames(1);
        EXPECT_FALSE(Common().IsWaiting());
        // The whole list is compared, so exactly one bubble may stand.
        EXPECT_EQ(std::vector<std::string>{c.Bubble}, Bubbles());
        EXPECT_EQ(nullptr, PopUp());
        // Lets the bubble go before the next case, which would otherwise find two.
        Frames(150);
    }
}

}  // namespace
}  // namespace game::testing
