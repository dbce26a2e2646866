// The HUD: level digits, star marks, praise, and the prop buttons with their payment, skill mode,
// the discolor's choice board and the consumption reports.

#include "engine/render/camera.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "framework/event/event_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/event_args.h"
#include "game/star/board/star_discolor_hud.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/board/ui_star_wnd.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

using protocol::PropId::Coins;
using protocol::PropId::Discolor;
using protocol::PropId::Hammer;
using protocol::PropId::Switch;

// One consumption event reduced to plain values. The defaulted equality lets a test compare the
// whole list at once, so a missing, extra or reordered report fails it.
struct Report {
    int PropId, Cnt, Source;
    bool operator==(const Report&) const = default;
};
std::vector<Report> g_reports;
// The cast is unchecked, so this handler may only be registered for SyncConsumeProp, whose
// argument must be a SyncConsumePropArg.
void OnConsume(const fw::EventArg* arg) {
    const auto* a = static_cast<const SyncConsumePropArg*>(arg);
    g_reports.push_back({a->PropId, a->ConsumeCnt, a->Source});
}

class HudTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        g_reports.clear();
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::SyncConsumeProp,
                                                     fw::EventHandler::Of(&OnConsume));
        // Payment is real outside test play.
        StarData::GetInstance()->PlayMode = StarGameMode::Normal;
    }
    // The handler is a free function that writes to a global list, so it is taken off here;
    // otherwise it would still be registered after the test.
    void TearDown() override {
        fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::SyncConsumeProp,
                                                        fw::EventHandler::Of(&OnConsume));
        BoardTest::TearDown();
    }
    StarHud& Hud() { return *Game().Hud(); }
    // Sets an exact count by applying the difference, since the bag operation takes a positive
    // amount and a direction: going from 2 to 0 subtracts 2. An unchanged count skips the
    // operation, but the HUD is refreshed either way.
    void SetOwn(int propId, int n) {
        BagData& bag = *DataMgr::GetInstance()->BagData;
        const int delta = n - bag.GetOwnCnt(propId);
        if (delta != 0)
            bag.DoBagOp(propId, delta > 0 ? BagData::S_OpAdd : BagData::S_OpSub, delta > 0 ? delta : -delta);
        Hud().OnBagDataChangeEvent(nullptr);
    }
    bool OnSkill() { return Game().TapInputCom()->IsOnSkill; }
    engine::Vector2 ScreenOf(int row, int col) {
        return Game().LevelCamera()->WorldToScreenPoint(Desk().PlaceWorldPos(row, col)).ToVector2();
    }
};

TEST(StarHudPraiseTest, PraiseByCrushSize) {
    // The rows sit on the steps: 4 earns nothing and 5 is the first praise, 8 is still Great and 9
    // is not. 60 shows that the last step has no upper end.
    const std::pair<int, const char*> cases[] = {
        {4, ""},
        {5, "Prefab/Combo/Good"},
        {6, "Prefab/Combo/Great"},
        {8, "Prefab/Combo/Great"},
        {9, "Prefab/Combo/Excellent"},
        {10, "Prefab/Combo/Unbelievable"},
        {11, "Prefab/Combo/Perfect"},
        {60, "Prefab/Combo/Perfect"},
    };
    for (const auto& [cnt, path] : cases) EXPECT_EQ(path, StarHud::PraisePath(cnt)) << cnt;
}

TEST_F(HudTest, LevelDigitsDropLeadingZerosAndStarMarksLightOneByOne) {
    // The first digit of the id is not shown, and zeros go only from the front of the rest: 10105
    // leaves 0105, shown as 105, while 11000 keeps the zeros of 1000.
    const std::pair<int, const char*> cases[] = {
        {10007, "7"}, {10105, "105"}, {11000, "1000"}, {20010, "10"}};
    for (const auto& [id, shown] : cases) {
        auto lv = MakeLv({"11"});
        lv->CfgId = id;
        Play(lv);
        EXPECT_EQ(shown, Hud().ShownLvIndex()) << id;
        EXPECT_EQ(0, Hud().ShownStarMarks());
    }
    // Star-level cells: each destroyed one flies to the marks and lights the next.
    auto lv = MakeLv({"11"});
    StarLvMaker* maker = StarData::GetInstance()->Maker();
    // The two cells extend the bottom row beside the drawn pair. Being neighbours of one kind,
    // they go together with the single tap below.
    lv->GridInfoArray[0][2] = maker->MakeNewGridInfo(501);
    lv->GridInfoArray[0][3] = maker->MakeNewGridInfo(501);
    Play(lv);
    TapAndSettle(0, 2);
    // A mark lights when its flight arrives, so the flights get time beyond the settling of the
    // board before the marks are counted.
    RunSeconds(1.2f);
    EXPECT_EQ(2, Hud().ShownStarMarks());
    EXPECT_EQ(2, StarData::GetInstance()->StatGotStarLvCnt);
}

TEST_F(HudTest, PraiseOverTheBoardLetsTapsThrough) {
    Play(MakeLv({"2222222222", "2222222222", "2222222222", "2222222222", "2222222222", "3434343434",
                 "4343434343", "1111133434"}));
    TapAndSettle(0, 0);  // five cells: praise over the middle of the board for two seconds
    // The first crush lowers columns 0 to 4 by one, from eight cells to seven, so row 6 is now the
    // top 2 of column 4. It has equal neighbours, so a tap that gets through must start a turn.
    Tap(6, 4);
    EXPECT_FALSE(Desk().CanTap) << "the tap under the praise did not reach the board";
}

TEST_F(HudTest, PropButtonsShowTheCountOrThePriceRedWhenCoinsFallShort) {
    Play(MakeLv({"11"}));
    SetOwn(Hammer, 2);
    SetOwn(Switch, 0);
    // One coin below the price of 100, then exactly 100 further down: the price is red only while
    // the coins are fewer than it.
    SetOwn(Coins, 99);
    EXPECT_EQ("2", Hud().ShownCount(Hammer));
    EXPECT_EQ("", Hud().ShownPrice(Hammer));
    EXPECT_EQ("100", Hud().ShownPrice(Switch));
    EXPECT_TRUE(Hud().PriceIsRed(Switch));
    SetOwn(Coins, 100);
    EXPECT_FALSE(Hud().PriceIsRed(Switch));
}

TEST_F(HudTest, SwitchBoughtWithCoinsReportsTheCoinsAndShuffles) {
    Play(MakeLv({"1234512345", "2345123451"}));
    SetOwn(Switch, 0);
    SetOwn(Coins, 150);
    Hud().OnUseSwitchProp();
    EXPECT_EQ(std::vector<Report>({{Coins, 100, StarHud::S_SwitchSource}}), g_reports);
    EXPECT_FALSE(Desk().CanTap);
    // The second use needs a settled board, because props are refused while a turn runs.
    RunUntilTappable();
    // The dictionary is optional and may not exist before a first use; the fallback to 0 makes
    // that a failed expectation instead of a read of an empty optional.
    EXPECT_EQ(1, StarData::GetInstance()->StatSkillOpRecord.UseCntDic
                     ? StarData::GetInstance()->StatSkillOpRecord.UseCntDic->at(Switch)
                     : 0);
    // Owned: the item itself is reported, no coins.
    g_reports.clear();
    SetOwn(Switch, 1);
    Hud().OnUseSwitchProp();
    EXPECT_EQ(std::vector<Report>({{Switch, 1, StarHud::S_SwitchSource}}), g_reports);
}

TEST_F(HudTest, PropsAreRefusedWhileTheBoardIsBusyOrCoinsFallShort) {
    Play(MakeLv({"1111111111", "2222222222"}));
    SetOwn(Hammer, 0);
    SetOwn(Coins, 10);
    std::string bubble;
    Hud().Bubble = [&](const std::string& text) { bubble = text; };
    Hud().OnUseHammerProp();
    EXPECT_EQ("金币不足!", bubble);
    // In the player's language.
    localize::LocalizeMgr::GetInstance()->ChangeLanguage("English");
    Hud().OnUseHammerProp();
    // The language belongs to a shared manager, so it is put back before the checks. The bubble
    // text was already captured in English.
    localize::LocalizeMgr::GetInstance()->ChangeLanguage(localize::LocalizeMgr::kDefaultLanguage);
    EXPECT_EQ("Not enough coins!", bubble);
    EXPECT_FALSE(OnSkill());
    // During a turn nothing is charged.
    SetOwn(Coins, 1000);
    Tap(0, 0);
    // Stops the test if no turn is running, since the props below would then really be used and
    // the checks would say nothing about a busy board.
    ASSERT_FALSE(Desk().CanTap);
    Hud().OnUseHammerProp();
    Hud().OnUseSwitchProp();
    Hud().OnUseDiscolorProp();
    EXPECT_TRUE(g_reports.empty());
    EXPECT_FALSE(OnSkill());
}

TEST_F(HudTest, HammerWaitsForItsCellThenReportsOneUse) {
    Play(MakeLv({"12", "34"}));
    SetOwn(Hammer, 2);
    Hud().OnUseHammerProp();
    EXPECT_TRUE(OnSkill());
    Hud().OnUseHammerProp();  // ignored: already waiting for a cell
    EXPECT_TRUE(g_reports.empty());
    // The next tap on the board goes to the hammer, not to the board.
    Tap(1, 1);
    EXPECT_FALSE(OnSkill());
    EXPECT_EQ(std::vector<Report>({{Hammer, 1, StarHud::S_HammerSource}}), g_reports);
    RunUntilTappable();
    // The cell hit is the top one of its column, so nothing falls into its place and it stays
    // empty.
    EXPECT_EQ(nullptr, Lv().GetGrid(1, 1));
    // A hammer hit on a plain cell is not counted as a crush.
    EXPECT_EQ(0, StarData::GetInstance()->StatCrushOpedCnt);
    // A hammer dropped beside the cells stays in the bag.
    g_reports.clear();
    // One hammer of the two is left, so this use enters skill mode without a purchase.
    Hud().OnUseHammerProp();
    Tap(5, 5);
    EXPECT_FALSE(OnSkill());
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(HudTest, DiscolorChoiceBoardStaysInItsBandAndAChoiceChangesTheCell) {
    Play(MakeLv({"1234512345"}));
    SetOwn(Discolor, 1);
    StarDiscolorHud& board = *Hud().Discolor();
    struct Case {
        int col;
        float boardX, arrowX;  // in interface units; the board is 340 wide, so it keeps within +-155
    };
    // Board and arrow positions add up to the x of the cell, so the arrow points at the cell even
    // where the board is held back. At 155 the board's edge lies at 155 + 340 / 2 = 325 units.
    // Column 4 needs no holding back, so its arrow stays at 0.
    const Case cases[] = {
        {0, -155.0f, StarDesk::GetGridPos(0, 0).x * 100.0f + 155.0f},
        {4, StarDesk::GetGridPos(0, 4).x * 100.0f, 0.0f},
        {9, 155.0f, StarDesk::GetGridPos(0, 9).x * 100.0f - 155.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        // One discolor item serves all three rounds, because a round that ends without a choice
        // uses nothing up.
        Hud().OnUseDiscolorProp();
        Tap(0, c.col);
        ASSERT_TRUE(board.IsBoardShown());
        EXPECT_TRUE(OnSkill()) << "skill mode stays on while the board shows";
        EXPECT_NEAR(c.boardX, board.BoardPosition().x, 0.5f);
        EXPECT_NEAR(c.arrowX, board.ArrowPosition().x, 0.5f);
        EXPECT_EQ(4u, board.Choices().size());
        // A second tap on the board drops it, nothing reported.
        Tap(0, c.col);
        EXPECT_FALSE(board.IsBoardShown());
        EXPECT_FALSE(OnSkill());
    }
    EXPECT_TRUE(g_reports.empty());
    Hud().OnUseDiscolorProp();
    Tap(0, 0);
    // The form is read before the choice is made, as DoDiscolor closes the board. Index 1 is the
    // second of the four choices.
    const int choice = board.Choices()[1];
    board.DoDiscolor(1);
    EXPECT_EQ(std::vector<Report>({{Discolor, 1, StarHud::S_DiscolorSource}}), g_reports);
    EXPECT_FALSE(board.IsBoardShown());
    RunUntilTappable();
    EXPECT_EQ(choice, Lv().GetGrid(0, 0)->CurBindCfgInfo.CfgId);
}

bool g_backLobby = false;
void OnShowSetting(const fw::EventArg* arg) {
    g_backLobby = static_cast<const SettingEventArg*>(arg)->BackLobby;
}

TEST_F(HudTest, LevelWindowFollowsTheBagAndOpensSettingsWithTheWayBack) {
    UIStarWnd* wnd = _entry->StarWnd();
    ASSERT_NE(nullptr, wnd);
    SetOwn(Coins, 321);
    // The event carries no data, so the window has to read the new amount from the bag. SetOwn
    // itself refreshes only the HUD directly.
    fw::EventMgr::GetInstance()->SendEvent(EventId::BagChanged, nullptr);
    // A window without a form gives null here, which the assertion below reports instead of the
    // test crashing.
    engine::Text* coins = wnd->Form ? wnd->Form->Get<engine::Text>(UIStarWnd::ElemCoinNum) : nullptr;
    ASSERT_NE(nullptr, coins);
    EXPECT_EQ("321", coins->GetText());
    // Cleared first, so that true can only come from the event sent by the Setting action.
    g_backLobby = false;
    fw::EventMgr::GetInstance()->AddEventHandler(EventId::ShowSetting, fw::EventHandler::Of(&OnShowSetting));
    wnd->Action("Setting");
    fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::ShowSetting,
                                                    fw::EventHandler::Of(&OnShowSetting));
    EXPECT_TRUE(g_backLobby);
}

}  // namespace
}  // namespace game::testing
