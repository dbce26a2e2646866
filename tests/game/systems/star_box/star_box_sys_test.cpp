// The star-box window against a stand-in server: the bar, the pages and their filter, the claim
// of a box with its award, the replay of a level and the failures of the box list.
#include "game/systems/star_box/star_box_sys.h"

#include <gtest/gtest.h>

#include "engine/scene/rect_transform.h"
#include "framework/state/state_mgr.h"
#include "game/g_const.h"
#include "game/states/star_state_arg.h"
#include "game/states/switch/switch_mgr.h"
#include "game/systems/star_box/ui_star_box_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "tests/game/systems/user_att/window_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"

namespace game::testing {
namespace {

constexpr const char* kListPath = "/monster/stage/box_list";
constexpr const char* kClaimPath = "/monster/stage/box";
const std::string kBar = "Panel/Bar/ProgressPos/";
const std::string kList = "Panel/List/Scroll/Content/";
constexpr const char* kBoxList10_20_30 =
    R"({"code":0,"message":"","data":[{"id":1,"star_total":10},{"id":2,"star_total":20},{"id":3,"star_total":30}]})";

class StarBoxSysTest : public WindowTest {
protected:
    void SetUp() override { MetaSysTest::SetUp(); }

    // Levels 1 to `passed` of the table's 100 passed with the given stars (3 where the list
    // runs out), the bag's star total and boxes opened. The level snapshot is written whole, so
    // no test sees the stars of another.
    void SetPlayer(int passed, const std::vector<int>& stars, int starTotal, int boxesOpened) {
        protocol::LoginRspData login;
        login.player_id = 7;
        login.last_stage_id = 10001 + passed;
        login.player_source_data = protocol::PlayerSourceList{{protocol::PropId::Stars, starTotal},
                                                              {protocol::PropId::Boxes, boxesOpened}};
        Data().Me->PlayerId = login.player_id;
        UserLvDataStorage levels;
        levels.UserLvInfoList.emplace();
        for (int k = 0; k < 100; ++k) {
            const int got = k >= passed ? 0 : (k < static_cast<int>(stars.size()) ? stars[k] : 3);
            levels.UserLvInfoList->push_back({k < passed, 10001 + k, got});
        }
        Data().DumpDataToLocal(levels);
        FillPlayer(login);
    }
    UIStarBoxPopUp* Open(const std::string& list = kBoxList10_20_30) {
        stub.Route(kListPath, 200, list, "application/json");
        Send(EventId::OpenStarBox);
        EXPECT_TRUE(Common().IsWaiting());
        PumpUntilShown();
        Frames(60);  // the lines have slid in
        return Sys<StarBoxSys>()->PopUp();
    }
    static const std::vector<ui::UIListViewItem*>& LiveItems() {
        return Find<ui::UIListView>(Sys<StarBoxSys>()->PopUp(), "Panel/List")->LiveItems();
    }
    // Line i's part (by name under the line's object), or nullptr when line i is not live.
    static engine::GameObject* LinePart(int i, const std::string& part) {
        for (ui::UIListViewItem* item : LiveItems()) {
            if (item->Index() != i) continue;
            engine::Transform* t = item->GetGameObject()->GetTransform()->Find(part);
            return t != nullptr ? t->GetGameObject() : nullptr;
        }
        return nullptr;
    }
    static std::string LineText(int i, const std::string& part) {
        engine::GameObject* go = LinePart(i, part);
        const auto* text = go != nullptr ? go->GetComponent<engine::Text>() : nullptr;
        return text != nullptr ? text->GetText() : "<missing " + part + ">";
    }
    static bool LineShows(int i, const std::string& part) {
        engine::GameObject* go = LinePart(i, part);
        return go != nullptr && go->ActiveInHierarchy();
    }
};

TEST_F(StarBoxSysTest, OpeningShowsTheBarAndTheFirstImperfectPage) {
    // 15 stars against 10, 20, 30: box 1 claimable, the bar at 0.45 of its way.
    SetPlayer(7, {3, 3, 3, 3, 3, 0, 0}, 15, 0);
    UIStarBoxPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    auto* fill = Find(wnd, kBar + "Fill")->GetTransform()->GetRectTransform();
    EXPECT_NEAR(fill->SizeDelta().x, 670 * 0.35f, 0.01f);
    EXPECT_FLOAT_EQ(Find(wnd, "Panel/Bar/ProgressPos")->GetTransform()->LocalPosition().x, 20.0f);
    EXPECT_EQ(TextAt(wnd, "Panel/StarCount/Text"), "x 15");
    EXPECT_EQ(TextAt(wnd, kBar + "Star0/Threshold"), "10");
    EXPECT_TRUE(Shown(wnd, kBar + "Box0/Claim"));
    EXPECT_TRUE(Shown(wnd, kBar + "Star0/Lit"));
    EXPECT_TRUE(Shown(wnd, kBar + "Box1/Locked"));
    EXPECT_TRUE(Shown(wnd, kBar + "Star1/Unlit"));

    // Page 1 (levels 1-5) is perfect, so the window starts on page 2, level 8 playing next.
    EXPECT_EQ(wnd->PageIndex(), 1);
    EXPECT_EQ(TextAt(wnd, "Panel/PageTag/Text"), "第6-10关");
    EXPECT_FALSE(Shown(wnd, "Panel/PageTag/Perfect"));
    EXPECT_EQ(TextAt(wnd, "Panel/PageText"), "2/20");
    EXPECT_EQ(LiveItems().size(), 5u);
    EXPECT_TRUE(LineShows(0, "Played"));
    EXPECT_TRUE(LineShows(0, "Replay"));
    EXPECT_TRUE(LineShows(2, "Playing"));
    // The lines name their levels in the game's language; the next level's button plays it.
    EXPECT_EQ(LineText(0, "Title"), "第6关");
    EXPECT_EQ(LineText(0, "Replay/Label"), Text("10907"));
    EXPECT_EQ(LineText(2, "Replay/Label"), Text("10201"));
    EXPECT_TRUE(LineShows(3, "Lock"));
    EXPECT_FALSE(LineShows(3, "Replay"));

    // A second open while the window stands redraws the same window.
    Open();
    EXPECT_EQ(Sys<StarBoxSys>()->PopUp(), wnd);
    Click(wnd, "Panel/CloseBtn");
    EXPECT_EQ(Sys<StarBoxSys>()->PopUp(), nullptr);
}

TEST_F(StarBoxSysTest, TheFillPassesABoxExactlyWhenItsThresholdIsReached) {
    const int thresholds[] = {10, 25, 45};
    for (const int stars : {9, 10, 12, 24, 25, 44, 45}) {
        SetPlayer(3, {}, stars, 0);
        UIStarBoxPopUp* wnd =
            Open(R"({"code":0,"message":"","data":[{"id":1,"star_total":10},{"id":2,"star_total":25},)"
                 R"({"id":3,"star_total":45}]})");
        ASSERT_NE(wnd, nullptr);
        const float barHalf =
            Find(wnd, "Panel/Bar/ProgressPos")->GetTransform()->GetRectTransform()->SizeDelta().x / 2;
        const float fillEnd = Find(wnd, kBar + "Fill")->GetTransform()->GetRectTransform()->SizeDelta().x;
        for (int i = 0; i < 3; ++i) {
            const std::string box = kBar + "Box" + std::to_string(i);
            const float centre =
                Find(wnd, box)->GetTransform()->GetRectTransform()->AnchoredPosition().x + barHalf;
            EXPECT_EQ(fillEnd + 0.5f >= centre, stars >= thresholds[i])
                << stars << " stars, box " << i << ": fill ends at " << fillEnd << ", box at " << centre;
        }
        Click(wnd, "Panel/CloseBtn");
    }
}

TEST_F(StarBoxSysTest, PagesTurnWithinTheFilterAndAnEmptyFilterShowsZeros) {
    SetPlayer(100, {}, 300, 0);  // every level at three stars
    UIStarBoxPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->PageIndex(), 0);
    EXPECT_TRUE(Shown(wnd, "Panel/PageTag/Perfect"));
    EXPECT_FALSE(Find<ui::UIButton>(wnd, "Panel/BackBtn")->Enabled());
    Click(wnd, "Panel/NextBtn");
    EXPECT_EQ(TextAt(wnd, "Panel/PageTag/Text"), "第6-10关");
    EXPECT_TRUE(Find<ui::UIButton>(wnd, "Panel/BackBtn")->Enabled());
    Click(wnd, "Panel/BackBtn");
    Click(wnd, "Panel/BackBtn");  // at the first page already
    EXPECT_EQ(wnd->PageIndex(), 0);

    Click(wnd, "Panel/Filter/Btn");
    EXPECT_EQ(wnd->Filter(), StarBoxPageState::Imperfect);
    EXPECT_TRUE(Shown(wnd, "Panel/Filter/Btn/Box/Tick"));
    EXPECT_EQ(TextAt(wnd, "Panel/PageTag/Text"), "第0-0关");
    EXPECT_EQ(TextAt(wnd, "Panel/PageText"), "0/0");
    EXPECT_EQ(LiveItems().size(), 0u);
    EXPECT_FALSE(Find<ui::UIButton>(wnd, "Panel/NextBtn")->Enabled());
    Click(wnd, "Panel/Filter/Btn");
    EXPECT_EQ(wnd->Filter(), StarBoxPageState::Total);
    EXPECT_EQ(TextAt(wnd, "Panel/PageText"), "1/20");
}

TEST_F(StarBoxSysTest, TheFilterListsOnlyLevelsShortOfThreeStars) {
    SetPlayer(8, {3, 2, 3, 3, 1, 3, 3, 3}, 21, 0);
    UIStarBoxPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Click(wnd, "Panel/Filter/Btn");
    ASSERT_EQ(wnd->Filter(), StarBoxPageState::Imperfect);
    Frames(60);
    EXPECT_EQ(TextAt(wnd, "Panel/PageTag/Text"), "第1-5关");
    ASSERT_EQ(LiveItems().size(), 2u);
    EXPECT_FALSE(LineShows(0, "Star2"));
    EXPECT_FALSE(LineShows(1, "Star1"));
    Click(wnd, "Panel/NextBtn");
    Frames(60);
    // Levels 6 to 8 at three stars, 9 playing and 10 locked.
    EXPECT_EQ(TextAt(wnd, "Panel/PageTag/Text"), "第6-10关");
    ASSERT_EQ(LiveItems().size(), 2u);
    EXPECT_TRUE(LineShows(0, "Playing"));
    EXPECT_TRUE(LineShows(1, "Lock"));
}

TEST_F(StarBoxSysTest, ClaimGrantsTheAwardAndRefreshesWhenTheAwardWindowCloses) {
    // Two boxes claimable: only the first one's button answers.
    SetPlayer(10, {}, 30, 0);
    UIStarBoxPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(Shown(wnd, kBar + "Box1/Claim"));
    Click(wnd, kBar + "Box1/Claim");
    Frames(5);
    EXPECT_EQ(stub.Hits(kClaimPath), 0);

    EventProbe<GotAwardEvent> award(EventId::GotAward);
    stub.Route(kClaimPath, 200,
               R"({"code":0,"message":"","data":{"award":[{"prop_id":1,"prop_num":100}]},)"
               R"("player_source_data":[{"prop_id":1,"prop_num":600},{"prop_id":7,"prop_num":1}]})",
               "application/json");
    Click(wnd, kBar + "Box0/Claim");
    EXPECT_TRUE(Common().IsWaiting());
    ASSERT_TRUE(PumpUntilShown());
    ASSERT_EQ(award.Seen.size(), 1u);
    ASSERT_EQ(award.Seen[0].AwardItemList.size(), 1u);
    EXPECT_EQ(award.Seen[0].AwardItemList[0].Num, 100);
    EXPECT_TRUE(award.Seen[0].IsShowAwardPopUp);
    EXPECT_EQ(Own(protocol::PropId::Boxes), 1) << "the bag took the server's counts";
    EXPECT_EQ(stub.Hits(kListPath), 1);

    // The award window's close asks for the boxes again; the window keeps its page.
    Click(wnd, "Panel/NextBtn");
    const int page = wnd->PageIndex();
    ASSERT_TRUE(award.Seen[0].CloseHander);
    award.Seen[0].CloseHander();
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_EQ(stub.Hits(kListPath), 2);
    EXPECT_TRUE(Shown(wnd, kBar + "Box0/Opened"));
    EXPECT_TRUE(Shown(wnd, kBar + "Box1/Claim"));
    EXPECT_EQ(wnd->PageIndex(), page);
}

TEST_F(StarBoxSysTest, ReplayChangesStraightIntoThatLevelAndCloses) {
    SetPlayer(7, {3, 2, 1, 3, 3, 2, 1}, 15, 0);
    UIStarBoxPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    ASSERT_EQ(wnd->PageIndex(), 0);
    EXPECT_TRUE(LineShows(1, "Star1"));
    EXPECT_FALSE(LineShows(1, "Star2"));
    engine::GameObject* replay = LinePart(1, "Replay");
    ASSERT_NE(replay, nullptr);
    auto listeners = replay->GetComponent<ui::UIButton>()->onClick;
    ASSERT_EQ(listeners.size(), 1u);
    std::vector<StarStateArg> entered;
    fw::StateMgr::GetInstance()->RegisteState(std::make_unique<LevelStateProbe>(entered));
    listeners[0]();
    // The state changes at the tap itself: no curtain is drawn in between.
    EXPECT_FALSE(SwitchMgr::GetInstance()->IsSwitching());
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(fw::StateMgr::GetInstance()->CurrentState(), GConst::StateKey::Star);
    EXPECT_EQ(entered[0].LevelId, 10002);
    EXPECT_EQ(entered[0].Mode, StarGameMode::Normal);
    EXPECT_EQ(Sys<StarBoxSys>()->PopUp(), nullptr);
}

TEST_F(StarBoxSysTest, FailedBoxListsOpenNothing) {
    SetPlayer(3, {}, 9, 0);
    for (const FailedAnswer& c : FailedAnswers()) {
        stub.Route(kListPath, c.Status, c.Body, "application/json");
        Send(EventId::OpenStarBox);
        ASSERT_TRUE(PumpUntilShown());
        EXPECT_TRUE(HasBubble(c.Bubble)) << c.Body;
        EXPECT_EQ(Sys<StarBoxSys>()->PopUp(), nullptr) << c.Body;
        Frames(150);
    }
}

}  // namespace
}  // namespace game::testing
