// The turn after a tap: hits, falls, column shifts, refill, the new bomb and the lock test.

#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

TEST_F(BoardTest, PairInTheBottomRowFallsThenTheBenchRefillsTheTopPlacesInOrder) {
    Play(MakeLv({"3434343434",  //
                 "4343434343",  //
                 "1134343434"},
                "55"));
    const int gidAbove = Lv().GetGrid(1, 0)->GId;
    Tap(0, 0);
    EXPECT_FALSE(Desk().CanTap);
    // Both destroyed at once.
    EXPECT_EQ(nullptr, Desk().EntityAt(0, 0));
    EXPECT_EQ(nullptr, Lv().GetGrid(0, 1));
    // A second tap while the turn runs is dropped.
    Tap(1, 4);
    RunSeconds(0.3f);
    EXPECT_FALSE(Desk().CanTap);
    RunUntilTappable();
    // The cells above fell one row; the bench filled the two emptied top places, left first.
    EXPECT_EQ(gidAbove, Lv().GetGrid(0, 0)->GId);
    EXPECT_EQ(std::vector<std::string>({"5534343434", "3443434343", "4334343434"}), Picture(3));
    StarGrid* fallen = Desk().EntityAt(0, 0);
    ASSERT_NE(nullptr, fallen);
    EXPECT_EQ(gidAbove, fallen->GId);
    EXPECT_NEAR(StarDesk::GetGridPos(0, 0).y, fallen->RootTf()->LocalPosition().y, 1e-4);
    EXPECT_EQ(0, fallen->SortingOrder());
    EXPECT_EQ(1, StarData::GetInstance()->StatCrushOpedCnt);
}

TEST_F(BoardTest, FallsAndShiftsTakeTheirFixedWaits) {
    // Column 0 emptied whole: every column right of it shifts left by one, as shifts.
    Play(MakeLv({"1234", "1234"}));
    Tap(0, 0);
    RunFrames(3);
    bool allShifts = !Desk().WillMovePointInfos().empty();
    for (const auto& m : Desk().WillMovePointInfos())
        allShifts = allShifts && !m.IsDrop && m.NewColIdx == m.OldColIdx - 1;
    EXPECT_TRUE(allShifts);
    RunUntilTappable();
    EXPECT_EQ(std::vector<std::string>({"234.......", "234......."}), Picture(2));
    // The settling waits: taps 0.6 s for falls only, 0.5 s for shifts only, 1.7 s for both.
    struct Wait {
        const char* name;
        std::vector<std::string> rows;
        float seconds;
    };
    const Wait waits[] = {
        {"falls", {"3", "1", "1"}, 0.6f},
        {"shifts", {"12", "12"}, 0.5f},
        {"both", {"21", "22"}, 1.7f},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        Play(MakeLv(w.rows));
        Tap(0, 0);
        const int frames = RunUntilTappable();
        // One frame before the settling, one for the refill check, one for the lock test.
        EXPECT_NEAR(w.seconds, static_cast<float>(frames) / 60.0f, 3.5f / 60.0f);
        // Every cell has arrived by then.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (StarGrid* e = Desk().EntityAt(r, c)) {
                    const engine::Vector3 at = e->RootTf()->LocalPosition();
                    EXPECT_NEAR(StarDesk::GetGridPos(r, c).x, at.x, 1e-3) << r << "," << c;
                    EXPECT_NEAR(StarDesk::GetGridPos(r, c).y, at.y, 1e-3) << r << "," << c;
                }
    }
}

TEST_F(BoardTest, ACellWithHitPointsLeftTakesItsNextFormAndStillCounts) {
    Play(MakeLv({"4444444444", "r1.......3"}));
    Tap(0, 1);
    RunUntilTappable();
    // The 2-hit-point red became a plain red in place; the plain one fell away.
    const GridInfo* survivor = Lv().GetGrid(0, 0);
    ASSERT_NE(nullptr, survivor);
    EXPECT_EQ(101, survivor->CurBindCfgInfo.CfgId);
    ASSERT_NE(nullptr, Desk().EntityAt(0, 0));
    EXPECT_EQ("Star/Grid/Grid101", Desk().EntityAt(0, 0)->AssetPath());
    EXPECT_EQ(1, StarData::GetInstance()->StatCrushOpedCnt);
    EXPECT_GT(StarData::GetInstance()->StatGotScore, 0);
}

TEST_F(BoardTest, BigGroupWhoseTappedCellSurvivesPutsTheNewBombBesideOrOverIt) {
    // Six reds, the tapped one with 2 hit points, boxed in by other colours: the bomb takes the
    // first place the hit emptied beside it, quietly; only when none is free does it replace the
    // tapped cell, and that is logged. Wherever it ends up, it draws by its row.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int tapRow, tapCol;
        int bombRow, bombCol;
        bool replaced;
    };
    const Case cases[] = {
        {"beside", {"3434343434", "4r11111343", "3434343434"}, 1, 1, 1, 2, false},
        {"over", {"3434343434", "4rr1111343", "3434343434"}, 1, 1, 1, 1, true},
        // The reds below the tapped one take its place's column down a row.
        {"over, then down", {"3434343434", "4rr3434343", "3r43434343", "4111343434"}, 2, 1, 1, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Play(MakeLv(k.rows));
        const auto& made = StarData::GetInstance()->StatBombGenRecord.BombGenDic;
        const int madeBefore = made && made->count(1001) ? made->at(1001) : 0;
        ErrorLines errors;
        Tap(k.tapRow, k.tapCol);
        RunUntilTappable();
        RunSeconds(0.8f);  // the bomb's form change has ended
        EXPECT_EQ(k.replaced, errors.Has("生成新格子 But 位置不空"));
        // 6 cells make a square bomb.
        int bombs = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                if (Lv().GetGrid(r, c) && Lv().GetGrid(r, c)->CurBindCfgInfo.CfgId == 1001) ++bombs;
        EXPECT_EQ(1, bombs);
        ASSERT_NE(nullptr, Lv().GetGrid(k.bombRow, k.bombCol));
        EXPECT_EQ(1001, Lv().GetGrid(k.bombRow, k.bombCol)->CurBindCfgInfo.CfgId);
        StarGrid* bomb = Desk().EntityAt(k.bombRow, k.bombCol);
        ASSERT_NE(nullptr, bomb);
        EXPECT_EQ("Star/Grid/Grid1001", bomb->AssetPath());
        EXPECT_EQ(k.bombRow, bomb->SortingOrder());
        // Beside it, the tapped cell lives on in its next form.
        if (!k.replaced) {
            EXPECT_EQ(101, Lv().GetGrid(k.tapRow, k.tapCol)->CurBindCfgInfo.CfgId);
        }
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(madeBefore + 1, made->at(1001));
    }
}

TEST_F(BoardTest, NoPairAndNoBombLeftSendsDeskLockAfterTheTurn) {
    Play(MakeLv({"12", "11"}));
    ASSERT_EQ(0, Game().DeskLockCount());
    Tap(0, 0);
    RunUntilTappable();
    EXPECT_EQ(1, Game().DeskLockCount());
    // A bomb crush never makes a bomb and its falls wait 0.35 s.
    Play(MakeLv({"1", "1", "2", "2", "3", "3", "S1234"}));
    Tap(0, 0);
    RunUntilTappable();
    EXPECT_EQ(0, Game().DeskLockCount()) << "pairs are left";
}

}  // namespace
}  // namespace game::testing
