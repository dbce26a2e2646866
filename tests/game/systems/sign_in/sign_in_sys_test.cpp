// The sign-in calendar and today's claim against a stand-in server: the cells as the calendar
// says, a double claim granting the multiplied award, an answer with counts only, and every kind
// of failure showing the player why without changing the calendar.
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/sign_in/ui_sign_in_pop_up.h"
#include "protocol/api_path.h"
#include "tests/game/systems/award/meta_sys_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"

namespace game::testing {
namespace {

const std::string kList(protocol::ApiPath::SignRewardList);
const std::string kSign(protocol::ApiPath::SignReward);
using Cell = UISignInPopUp::Cell;

// Day 1 claimed, day 2 claimable, day 4 special, day 5 with two awards, day 6 with none.
const char* kWeek = R"({"code":0,"message":"","data":[
  {"day":1,"status":2,"reward":1,"award":[{"prop_id":1,"prop_num":100}],"special":0},
  {"day":2,"status":1,"reward":2,"award":[{"prop_id":13,"prop_num":2}],"special":0},
  {"day":3,"status":0,"reward":3,"award":[{"prop_id":1,"prop_num":200}],"special":0},
  {"day":4,"status":0,"reward":4,"award":[{"prop_id":1,"prop_num":50}],"special":1},
  {"day":5,"status":0,"reward":5,"award":[{"prop_id":12,"prop_num":1},{"prop_id":1,"prop_num":9}],"special":0},
  {"day":6,"status":0,"reward":6,"award":[],"special":0},
  {"day":7,"status":0,"reward":7,"award":[{"prop_id":11,"prop_num":3}],"special":0}]})";

// The helpers read the window through the cached parts of its prefab links. Cells are addressed
// from zero while days count from one, so the claimable day 2 of kWeek is cell 1, and also index 1
// in SignInData.
class SignInSysTest : public MetaSysTest {
protected:
    static SignInSys* System() { return Sys<SignInSys>(); }
    static UISignInPopUp* PopUp() { return System()->PopUp(); }
    static SignInData& Data() { return *DataMgr::GetInstance()->SignInData; }
    // Routes the given calendar, asks for the window and checks that the wait shows before any
    // answer is pumped. The result is false both when no answer came and when the answer opened no
    // window, so tests assert on it before touching PopUp(), which would be null.
    bool Open(const char* calendar = kWeek) {
        stub.Route(kList, 200, calendar);
        Send(EventId::OpenSignInPopUp);
        EXPECT_TRUE(Common().IsWaiting());
        const bool answered = PumpUntilAnswered();
        Frames(1);
        return answered && PopUp() != nullptr;
    }
    ui::UIListViewItem* CellAt(int i) { return PopUp()->List()->GetElemenet(i); }
    // A part that the cell does not link counts as hidden, the same as an inactive one. An
    // EXPECT_FALSE on this therefore cannot tell a missing part from a hidden one.
    bool Shown(int cell, int part) {
        auto* c = CellAt(cell)->PLink()->GetCacheComponent(part);
        return c != nullptr && c->GetGameObject()->ActiveSelf();
    }
    std::string TextOf(int cell, int part) {
        return CellAt(cell)->PLink()->Get<engine::Text>(part)->GetText();
    }
    // Looks at the window's own elements as Shown does at a cell's parts: an element that is not
    // found reads as hidden. T has to be the component type linked under that index.
    template <class T>
    static bool ElementShown(int element) {
        auto* c = PopUp()->Form->Get<T>(element);
        return c != nullptr && c->GetGameObject()->ActiveSelf();
    }
};

TEST_F(SignInSysTest, TheCalendarOpensWithEachDayAsTheServerSaysAndTodayToTap) {
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Common().IsWaiting());
    EXPECT_EQ(7, PopUp()->List()->GetElementAmount());
    EXPECT_FALSE(ElementShown<ui::UIButton>(UISignInPopUp::ElemCloseBtn)) << "today is still to be claimed";
    EXPECT_TRUE(ElementShown<engine::RectTransform>(UISignInPopUp::ElemTempSign));
    EXPECT_FALSE(ElementShown<ui::UIButton>(UISignInPopUp::ElemSignInBtn));
    // The caption depends on the special day: 10804 while the calendar has one, 10803 in the next
    // test, where day 4 is made ordinary.
    EXPECT_EQ(Text("10804"), PopUp()->Form->Get<engine::Text>(UISignInPopUp::ElemDoubleSignInText)->GetText())
        << "the fourth day is special";
    // Day 1 claimed, day 2 claimable, day 4 special.
    EXPECT_TRUE(Shown(0, Cell::CellReachedFrame));
    EXPECT_TRUE(Shown(0, Cell::CellClaimedMark));
    EXPECT_TRUE(Shown(0, Cell::CellStamp));
    EXPECT_FALSE(Shown(0, Cell::CellClaimable));
    EXPECT_TRUE(Shown(1, Cell::CellClaimable));
    EXPECT_FALSE(Shown(1, Cell::CellStamp));
    // Day 3 has status 0 and is not special, so it carries the plain frame of a day still to come.
    EXPECT_TRUE(Shown(2, Cell::CellNotReachedFrame));
    EXPECT_FALSE(Shown(2, Cell::CellReachedFrame));
    EXPECT_TRUE(Shown(3, Cell::CellSpecialFrame));
    EXPECT_TRUE(Shown(3, Cell::CellSpecialMark));
    // Day 4 also has status 0, but the special frame takes the place of the plain one instead of
    // lying over it.
    EXPECT_FALSE(Shown(3, Cell::CellNotReachedFrame));
    EXPECT_EQ("4", TextOf(3, Cell::CellDay));
    EXPECT_EQ("x100", TextOf(0, Cell::CellCount));
    // Day 5 lists one of prop 12 and then nine of prop 1, so x9 here would mean that the wrong
    // award was read.
    EXPECT_EQ("x1", TextOf(4, Cell::CellCount)) << "only the first award of a day";
    EXPECT_FALSE(Shown(5, Cell::CellIcon)) << "a day without an award shows none";
    const auto special = CellAt(3)->PLink()->Get<engine::Text>(Cell::CellDay)->GetColor();
    const auto normal = CellAt(2)->PLink()->Get<engine::Text>(Cell::CellDay)->GetColor();
    // One channel of each colour is compared, enough to tell which of the two constants the cell
    // took.
    EXPECT_FLOAT_EQ(UISignInPopUp::kSpecialTextColor.r, special.r);
    EXPECT_FLOAT_EQ(UISignInPopUp::kNormalTextColor.b, normal.b);
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
}

TEST_F(SignInSysTest, ACalendarWithNothingToClaimOpensSignedWithTheCloseButton) {
    std::string week = kWeek;
    // Each search text occurs once in kWeek, in day 2 and in day 4, and the lengths 10 and 11
    // cover it exactly, quotes included. With day 2 at status 2, no day is left to claim. A change
    // to the spacing in kWeek would make find fail and replace throw.
    week.replace(week.find("\"status\":1"), 10, "\"status\":2");
    week.replace(week.find("\"special\":1"), 11, "\"special\":0");
    ASSERT_TRUE(Open(week.c_str()));
    EXPECT_TRUE(ElementShown<ui::UIButton>(UISignInPopUp::ElemCloseBtn));
    EXPECT_FALSE(ElementShown<engine::RectTransform>(UISignInPopUp::ElemTempSign));
    const std::string captionBefore = Text("10803");
    EXPECT_EQ(captionBefore,
              PopUp()->Form->Get<engine::Text>(UISignInPopUp::ElemDoubleSignInText)->GetText());
    // A change of language while the window is open re-reads the caption.
    localize::LocalizeMgr* texts = localize::LocalizeMgr::GetInstance();
    const std::string before = texts->CurLanguage();
    texts->ChangeLanguage(before == "English" ? "Chinese" : "English");
    // Makes sure the two languages really differ in this text; otherwise the next check would pass
    // without any re-reading.
    EXPECT_NE(Text("10803"), captionBefore);
    EXPECT_EQ(Text("10803"),
              PopUp()->Form->Get<engine::Text>(UISignInPopUp::ElemDoubleSignInText)->GetText());
    // The language belongs to a singleton, so it is put back before it can reach later tests.
    texts->ChangeLanguage(before);
    PopUp()->Action("CloseBtn");
    EXPECT_EQ(nullptr, PopUp());
    EXPECT_FALSE(IsOpen(UISignInPopUp::kPath));
}

TEST_F(SignInSysTest, ADoubleSignInGrantsTheMultipliedAwardMarksTheDayAndTakesTheServerCounts) {
    ASSERT_TRUE(Open());
    // Ten coins make the numbers add up: 50 times the multiple 2 is the 100 shown as the award,
    // and 10 + 100 is the 110 the server reports. Adding the award on top of the server's count
    // would give 210.
    Bag().SyncBySvrChange({{1, 10}});
    stub.Route(kSign, 200,
               R"({"code":0,"message":"","data":{"multiple":2,"award":[{"prop_id":1,"prop_num":50}]},
                              "player_source_data":[{"prop_id":1,"prop_num":110}]})");
    PopUp()->Action("DoubleSignInBtn");
    PopUp()->Action("TempSign");  // a second tap while waiting sends nothing
    ASSERT_TRUE(PumpUntilAnswered());
    // The time of the answer's frame; the time left in the day moves on with later frames.
    const int answeredAt = SysNetRsp::CurSvrSecondTime();
    Frames(1);
    ASSERT_EQ(1, stub.Hits(kSign));
    const auto body = nlohmann::json::parse(stub.Requests().back().Body);
    // The double button sends 1 here; the plain SignInBtn in the next test sends 0.
    EXPECT_EQ(1, body["is_special"]);
    EXPECT_EQ(7, body["player_id"]);

    UIAwardPopUp* award = Sys<BagSys>()->AwardPopUp();
    ASSERT_NE(nullptr, award);
    ASSERT_EQ(1u, award->ShownEvent().AwardItemList.size());
    EXPECT_EQ(100, award->ShownEvent().AwardItemList[0].Num);
    EXPECT_EQ(110, Own(1));
    EXPECT_TRUE(Data().TodayIsSignIn());
    EXPECT_EQ(1, Data().GetSignInDayIndex());
    // The claimed day goes from status 1 to 2 in the local data; the calendar is not requested
    // again for it.
    EXPECT_EQ(2, Data().GetSignInInfoByIndex(1)->status);
    EXPECT_EQ(answeredAt, Data().GetLastSignInTime());
    EXPECT_TRUE(Shown(1, Cell::CellStamp));
    EXPECT_GT(CellAt(1)->PLink()->Get<engine::Image>(Cell::CellStamp)->GetTransform()->LocalScale().x, 1.5f)
        << "the stamp lands from large";
    // Enough frames for the stamp's animation to end at its normal size.
    Frames(40);
    EXPECT_FLOAT_EQ(1.0f,
                    CellAt(1)->PLink()->Get<engine::Image>(Cell::CellStamp)->GetTransform()->LocalScale().x);
    EXPECT_TRUE(ElementShown<ui::UIButton>(UISignInPopUp::ElemCloseBtn));
}

TEST_F(SignInSysTest, AnAnswerWithCountsOnlyUpdatesTheBagWithoutAnAwardOrAMarkedDay) {
    ASSERT_TRUE(Open());
    // The answer succeeds but has no data object, so only the counts apply: prop 13 becomes 4, no
    // award window opens, and day 2 keeps status 1 and can still be claimed.
    stub.Route(kSign, 200, R"({"code":0,"message":"","player_source_data":[{"prop_id":13,"prop_num":4}]})");
    PopUp()->Action("SignInBtn");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(0, nlohmann::json::parse(stub.Requests().back().Body)["is_special"]);
    EXPECT_EQ(4, Own(13));
    EXPECT_EQ(nullptr, Sys<BagSys>()->AwardPopUp());
    EXPECT_FALSE(Data().TodayIsSignIn());
    EXPECT_EQ(1, Data().GetSignInInfoByIndex(1)->status);
}

TEST_F(SignInSysTest, FailuresShowWhyClearTheWaitAndChangeNothing) {
    struct Case {
        int Status;
        const char* Body;
        const char* Bubble;  // a text id when it starts with a digit
        const char* Line;
    };
    // The three ways to fail are an HTTP error, a refusal by the server with its own code, and a
    // body that does not parse, which is reported as code -1. A null Line leaves the console
    // unchecked for that case.
    const Case cases[] = {
        {500, "", "10501", nullptr},
        {200, R"({"code":104,"message":"already claimed"})", SysNetRsp::kSvrDataError,
         "code:104   message:already claimed"},
        {200, "<html>", SysNetRsp::kSvrDataError, "code:-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        // Shared by both requests of a case. An ASSERT inside a lambda leaves only the lambda, so
        // after a missing answer the test still runs on to the checks below.
        auto expectFailure = [&] {
            ASSERT_TRUE(PumpUntilAnswered());
            Frames(1);
            EXPECT_FALSE(Common().IsWaiting());
            const std::string bubble = std::isdigit(c.Bubble[0]) ? Text(c.Bubble) : c.Bubble;
            EXPECT_EQ(std::vector<std::string>{bubble}, Bubbles());
            if (c.Line) {
                EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, c.Line));
            }
            // The bubbles are compared as a whole list, so one left over from this failure would
            // break the next comparison.
            Frames(150);  // the bubble goes
            console.Clear();
        };
        // The calendar: no window.
        stub.Route(kList, c.Status, c.Body);
        Send(EventId::OpenSignInPopUp);
        expectFailure();
        EXPECT_EQ(nullptr, PopUp());
        // Today's claim: the calendar stays, and the player may leave.
        ASSERT_TRUE(Open());
        // Open has just put the good calendar back on the list route, so only the claim fails
        // here. This is also why each case sets the failing list route again at its start.
        stub.Route(kSign, c.Status, c.Body);
        PopUp()->Action("TempSign");
        expectFailure();
        EXPECT_FALSE(Data().TodayIsSignIn());
        // Today is still unclaimed, which kept this button hidden when the window opened; the
        // failed claim brings it out so that the player is not held in the window.
        EXPECT_TRUE(ElementShown<ui::UIButton>(UISignInPopUp::ElemCloseBtn));
        EXPECT_EQ(nullptr, Sys<BagSys>()->AwardPopUp());
        // The next case expects no window after its failed calendar, so this one has to be gone by
        // then.
        PopUp()->Action("CloseBtn");
    }
    // A calendar answer without its days.
    stub.Route(kList, 200, R"({"code":0,"message":""})");
    Send(EventId::OpenSignInPopUp);
    ASSERT_TRUE(PumpUntilAnswered());
    Frames(1);
    // A success code without days gets a text of its own, different from the one for refused or
    // unreadable answers.
    EXPECT_EQ(std::vector<std::string>{SysNetRsp::kSvrDataEmpty}, Bubbles());
    EXPECT_EQ(nullptr, PopUp());
}

// The only day lacks the reward and special fields as well. A missing special reads as an ordinary
// day, and neither gap writes an error line.
TEST_F(SignInSysTest, AShortCalendarShowsTheDaysItHasAndTheCountsTheirShortestForm) {
    ASSERT_TRUE(Open(
        R"({"code":0,"message":"","data":[{"day":1,"status":1,"award":[{"prop_id":1,"prop_num":5}]}]})"));
    EXPECT_EQ(1, PopUp()->List()->GetElementAmount());
    EXPECT_FALSE(Data().TodayIsSpecialDay());
    EXPECT_EQ("x100", UISignInPopUp::CountText(100.0f));
    EXPECT_EQ("x1.5", UISignInPopUp::CountText(1.5f));
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
}

}  // namespace
}  // namespace game::testing
