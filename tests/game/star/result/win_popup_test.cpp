// The win window: star animations by the run's stars, the colour bars' timing, the awards, and
// the logic's answers to the window's two buttons.

#include "asset/asset_mgr.h"
#include "engine/anim/animation_player.h"
#include "engine/core/console.h"
#include "engine/input/slider.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/sprite_library.h"
#include "engine/render/text.h"
#include "framework/base/lum_log.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/cfg_utils.h"
#include "game/cfg/prop_cfg.h"
#include "game/star/result/star_lv_fail_logic.h"
#include "game/star/result/star_lv_win_logic.h"
#include "game/star/result/ui_star_win_pop_up.h"
#include "tests/game/star/result/result_fixture.h"
#include "ui/widget/ui_dyn_image.h"

namespace game::testing {
namespace {

// Drives the win logic against the recording visit. The helpers look the window's parts up anew on
// each call, so they follow the window through closing and reopening, but they need it open: Wnd
// dereferences a pointer that is null after closing.
class WinPopUpTest : public ResultTest {
protected:
    void SetUp() override {
        ResultTest::SetUp();
        _logic.Init(_root);
    }
    void TearDown() override {
        _logic.UnInit();
        ResultTest::TearDown();
    }
    UIStarWinPopUp& Wnd() { return *_logic.WinPopUp(); }
    engine::AnimationPlayer* Stars() {
        return Find(Wnd(), "Panel/Stars")->GetComponent<engine::AnimationPlayer>();
    }
    engine::PrefabLink* Row(int i) {
        return Find(Wnd(), "Panel/ColorPanel/Row" + std::to_string(i))->GetComponent<engine::PrefabLink>();
    }
    float Bar(int i) { return Row(i)->Get<engine::Slider>(UIStarWinPopUp::RowSlider)->Value(); }
    std::string Level(int i) { return Row(i)->Get<engine::Text>(UIStarWinPopUp::RowLevelText)->GetText(); }
    bool Marked(int i) { return Row(i)->GetCacheGameObject(UIStarWinPopUp::RowUpMark)->ActiveInHierarchy(); }
    // The slot decides what comes back: the image slot gives the address of the icon, another slot
    // gives its text.
    std::string Cell(int i, int slot) {
        auto* cell =
            Find(Wnd(), "Panel/AwardPanel/List/Cell" + std::to_string(i))->GetComponent<engine::PrefabLink>();
        if (slot == UIStarWinPopUp::CellImage) return cell->Get<ui::UIDynImage>(slot)->ImageAddr;
        return cell->Get<engine::Text>(slot)->GetText();
    }

    StarLvWinLogic _logic;
};

TEST_F(WinPopUpTest, StarsPlayTheirAnimationThenItsLoop) {
    for (int stars : {0, 2}) {
        SCOPED_TRACE(stars);
        _root.WinData.GotStarLvNum = stars;
        _logic.DoWin();
        ASSERT_NE(_logic.WinPopUp(), nullptr);
        engine::AnimationState& state = Stars()->State();
        ASSERT_NE(state.GetCurrent(0), nullptr);
        EXPECT_EQ(state.GetCurrent(0)->Name, std::to_string(stars) + "xing");
        // The loop is already queued behind the first animation, so it takes over without a
        // further call from the logic.
        EXPECT_EQ(state.QueuedCount(0), 1);
        RunSeconds(state.GetCurrent(0)->Duration() + 0.1f);
        ASSERT_NE(state.GetCurrent(0), nullptr);
        EXPECT_EQ(state.GetCurrent(0)->Name, std::to_string(stars) + "xing_loop");
        EXPECT_TRUE(state.GetCurrent(0)->Loop);
        // Closes the window, since a DoWin while it is open would be ignored and the next star
        // count never shown.
        TapOn(Wnd(), "Panel/GoNext");
        RunFrames(1);
    }
    // Every count a run can reach has both animations.
    _logic.DoWin();
    for (int stars = 0; stars <= 3; ++stars) {
        EXPECT_TRUE(Stars()->HasAnimation(UIStarWinPopUp::StarAnimName(stars))) << stars;
        EXPECT_TRUE(Stars()->HasAnimation(UIStarWinPopUp::StarLoopAnimName(stars))) << stars;
    }
}

TEST_F(WinPopUpTest, BarsFillOverTheLevelsGainedThenTheAwardsReplaceThem) {
    // A bar takes half a second for each level gained and half a second more for the last part: 3
    // to 3 gives 0.5 s, 1 to 2 gives 1.0 s and 3 to 5 gives 1.5 s.
    const std::pair<MagicLvUpInfo, float> durations[] = {
        {Colour(1, 3, 3, 0.4f), 0.5f}, {Colour(2, 1, 2, 0.5f), 1.0f}, {Colour(3, 3, 5, 0.25f), 1.5f}};
    for (const auto& [info, seconds] : durations)
        EXPECT_FLOAT_EQ(UIStarWinPopUp::RowDuration(info), seconds) << info.FinalLevel - info.StartLevel;
    _root.WinData.MagicLvUpInfos = {durations[0].first, durations[1].first, durations[2].first};
    _root.WinData.AwardItems = {{protocol::PropId::Coins, 120}, {protocol::PropId::Hammer, 1}};
    // The slowest bar's 1.5 s plus a pause of one second.
    EXPECT_FLOAT_EQ(UIStarWinPopUp::AwardDelay(_root.WinData.MagicLvUpInfos), 2.5f);

    _logic.DoWin();
    EXPECT_TRUE(Shown(Wnd(), "Panel/ColorPanel"));
    EXPECT_FALSE(Shown(Wnd(), "Panel/AwardPanel"));
    EXPECT_EQ(Row(2)->Get<engine::Text>(UIStarWinPopUp::RowExpText)->GetText(), "+120");
    // The glyph follows the colour's id, 3, and not the row's index, 2.
    EXPECT_EQ(Row(2)->Get<engine::Image>(UIStarWinPopUp::RowColorGlyph)->SpriteKey(), "UI/Result/Glyph3");
    EXPECT_FALSE(Row(3)->GetBindedGo()->ActiveSelf()) << "a row without a colour";
    EXPECT_EQ(Level(2), "Lv.3");
    RunSeconds(0.55f);
    // The colour that gained nothing has reached its progress; the others filled once and marked.
    EXPECT_NEAR(Bar(0), 0.4f, 1e-4f);
    EXPECT_FALSE(Marked(0));
    EXPECT_TRUE(Marked(1));
    EXPECT_TRUE(Marked(2));
    EXPECT_EQ(Level(2), "Lv.4");
    RunSeconds(0.5f);
    // At 1.05 s two half-second steps are over: colour 2 rests at its final progress, while colour
    // 3 has reached its last level but not yet its final progress.
    EXPECT_NEAR(Bar(1), 0.5f, 1e-4f);
    EXPECT_LT(Bar(2), 1.0f);  // its second full fill, from 0
    EXPECT_EQ(Level(0), "Lv.3");
    EXPECT_EQ(Level(1), "Lv.2");
    EXPECT_EQ(Level(2), "Lv.5");
    RunSeconds(0.5f);
    EXPECT_NEAR(Bar(2), 0.25f, 1e-4f);
    // 1.55 s so far; the awards come 1 s after the slowest bar, at 2.5 s.
    RunSeconds(0.85f);
    // 2.4 s in, just short of the delay; the next step passes it at 2.6 s.
    EXPECT_FALSE(Wnd().IsShowingAwards());
    RunSeconds(0.2f);
    EXPECT_TRUE(Wnd().IsShowingAwards());
    EXPECT_FALSE(Shown(Wnd(), "Panel/ColorPanel"));
    EXPECT_TRUE(Shown(Wnd(), "Panel/AwardPanel"));
    EXPECT_EQ(Cell(0, UIStarWinPopUp::CellImage), "DynIcon/1");
    EXPECT_EQ(Cell(0, UIStarWinPopUp::CellCount), "120");
    EXPECT_EQ(Cell(1, UIStarWinPopUp::CellImage), "DynIcon/13");
    // The right address alone does not show that a picture was found, so the loaded state is
    // checked as well.
    EXPECT_TRUE(Find(Wnd(), "Panel/AwardPanel/List/Cell1/Icon")->GetComponent<ui::UIDynImage>()->IsLoaded());
    EXPECT_EQ(Cell(1, UIStarWinPopUp::CellCount), "1");
    EXPECT_TRUE(Shown(Wnd(), "Panel/AwardPanel/List/Cell1"));
    EXPECT_FALSE(Shown(Wnd(), "Panel/AwardPanel/List/Cell2"));
}

TEST_F(WinPopUpTest, WithoutColoursTheAwardsComeAfterOneSecondAndAReusedWindowStartsClean) {
    _root.WinData.MagicLvUpInfos = {Colour(4, 1, 3, 0.5f)};
    _root.WinData.AwardItems = {
        {protocol::PropId::Coins, 60}, {protocol::PropId::Hammer, 1}, {protocol::PropId::Switch, 1}};
    _logic.DoWin();
    // Two levels gained take 1.5 s and the pause one more, so the awards are up at 2.5 s. All
    // three cells are filled before the window is closed.
    RunSeconds(3.0f);
    ASSERT_TRUE(Wnd().IsShowingAwards());
    TapOn(Wnd(), "Panel/GoNext");
    RunFrames(1);

    // The pooled window comes back for the next level: no colours, one award.
    _root.WinData.MagicLvUpInfos.clear();
    _root.WinData.AwardItems = {{protocol::PropId::Coins, 70}};
    _logic.DoWin();
    // The last opening ended on the awards and with row 0 in use; both have to be put back when
    // the window opens again.
    EXPECT_FALSE(Wnd().IsShowingAwards());
    EXPECT_FALSE(Row(0)->GetBindedGo()->ActiveSelf());
    RunSeconds(0.95f);
    EXPECT_FALSE(Wnd().IsShowingAwards());
    RunSeconds(0.1f);
    EXPECT_TRUE(Wnd().IsShowingAwards());
    EXPECT_EQ(Cell(0, UIStarWinPopUp::CellCount), "70");
    EXPECT_FALSE(Shown(Wnd(), "Panel/AwardPanel/List/Cell1")) << "last level's award";
    TapOn(Wnd(), "Panel/GoNext");
    RunFrames(1);

    // Closed before its awards came: nothing of that opening reaches the next one.
    _logic.DoWin();
    // Closes at half a second, while this opening's awards were due at one second. A timer left
    // running would show them early in the next opening.
    RunSeconds(0.5f);
    TapOn(Wnd(), "Panel/GoNext");
    RunFrames(1);
    _root.WinData.MagicLvUpInfos = {Colour(2, 1, 3, 0.5f)};
    _logic.DoWin();
    RunSeconds(2.3f);
    // The new opening has its own delay of 2.5 s: nothing at 2.3 s, the awards at 2.6 s.
    EXPECT_FALSE(Wnd().IsShowingAwards());
    EXPECT_NEAR(Bar(0), 0.5f, 1e-4f);
    RunSeconds(0.3f);
    EXPECT_TRUE(Wnd().IsShowingAwards());
}

TEST_F(WinPopUpTest, ASecondResultWhileOpenIsIgnoredAndTheButtonsAnswerTheVisit) {
    _logic.DoWin();
    UIStarWinPopUp* first = _logic.WinPopUp();
    ASSERT_NE(first, nullptr);
    _logic.DoWin();
    RunFrames(1);
    EXPECT_EQ(_logic.WinPopUp(), first);
    EXPECT_EQ(ui::UGUIRoot::GetInstance()->WndCount(), 1);

    RunSeconds(0.5f);  // past the panel's opening
    TapOn(Wnd(), "Panel/GoNext");
    // The logic lets go of the window as soon as the tap is handled; the window count is read a
    // frame later.
    EXPECT_EQ(_logic.WinPopUp(), nullptr);
    EXPECT_EQ(_root.Calls, std::vector<std::string>{"DoNextLv"});
    RunFrames(1);
    EXPECT_EQ(ui::UGUIRoot::GetInstance()->WndCount(), 0);

    _logic.DoWin();
    RunSeconds(0.5f);
    TapOn(Wnd(), "Panel/GoLobby");
    EXPECT_EQ(_root.Calls, (std::vector<std::string>{"DoNextLv", "DoOverBack"}));

    // Leaving the visit closes an open window and answers nothing more.
    _logic.DoWin();
    // TearDown calls UnInit once more, so the logic has to bear being shut down twice.
    _logic.UnInit();
    RunFrames(1);
    EXPECT_EQ(ui::UGUIRoot::GetInstance()->WndCount(), 0);
    _logic.DoWin();
    // After UnInit a win no longer opens a window, until Init is called again.
    EXPECT_EQ(_logic.WinPopUp(), nullptr);
}

// The packaged windows give their classes every element they bind, and play without a fault.
TEST_F(WinPopUpTest, BothWindowsFindEveryElementTheyBind) {
    engine::ConsoleCapture capture;
    // The log level is static and outlasts this test, so it is kept and put back. Nothing in
    // between returns early, which would skip the restoring line.
    const fw::LumLog::Type level = fw::LumLog::LogLevel;
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    _root.WinData.MagicLvUpInfos = {Colour(1, 1, 2, 0.5f)};
    _root.WinData.AwardItems = {{protocol::PropId::Coins, 10}};
    _logic.DoWin();
    StarLvFailLogic fail;
    fail.Init(_root);
    fail.DoFail();
    // Long enough for the whole win sequence, 1 s of bars and 1 s of pause, yet short of the fail
    // window's nine seconds, so both windows are still open.
    RunSeconds(3.0f);
    fw::LumLog::LogLevel = level;
    EXPECT_TRUE(Wnd().IsShowingAwards());
    // The message is built only when the check fails, and then at least one line was captured, so
    // front() has something to return.
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 0) << capture.Lines().front().Text;
}

// Awards and colour gems are shown by item id: every item of the prop table has its icon; and
// every colour has its glyph.
TEST_F(WinPopUpTest, EveryItemsIconLoadsByItsAddress) {
    asset::AssetMgr* assets = asset::AssetMgr::GetInstance();
    const PropCfg* props = CfgMgr::GetInstance()->GetCfg<PropCfg>();
    ASSERT_NE(props, nullptr);
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_FALSE(props->_entryList.empty());
    for (const auto& row : props->_entryList) {
        auto sprite = assets->LoadSpriteAsset(CfgUtils::GetPropDynIconAddr(row.Id), asset::kLifeDestroy);
        EXPECT_NE(sprite, nullptr) << row.Id;
        // Pairs each successful load with an unload, so the icons do not pile up while the table
        // is walked.
        if (sprite) assets->Unload(sprite);
    }
    for (int c = 1; c <= 5; ++c) {
        const std::string key = UIStarWinPopUp::kGlyphSpritePrefix + std::to_string(c);
        EXPECT_NE(engine::SpriteLibrary::Instance().Find(key), nullptr) << key;
    }
}

}  // namespace
}  // namespace game::testing
