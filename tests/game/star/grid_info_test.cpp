/*
 * Checks how a level cell takes its forms from the grid table and what a hit does to it. The
 * fixture writes a small table, and Cell looks a row up by id and turns it into a cell. The tests
 * then read the copied next forms, or hit the cell through IsWillCrush and compare its bound form,
 * original form and hit points after the hit.
 */
#include "game/star/grid_info.h"

#include <gtest/gtest.h>

#include <set>

#include "star_tables.h"

namespace {

using startest::Grid;

class GridInfoTest : public startest::StarTablesTest {
protected:
    void SetUp() override {
        StarTablesTest::SetUp();
        SetTable<game::GridCfg>({
            Grid(110, 1, 3, {"111", "112"}, {102, 103}),
            Grid(111, 2, 1, {}, {104}, 1),
            Grid(112, 3, 1, {"110"}),
            Grid(120, 1, 4, {"111"}),
            Grid(130, 1, 1, {"111", "112"}),
            Grid(401, 4, 3, {"402", "403"}),
            Grid(402, 2, 5, {"111"}),
            Grid(403, 3, 6, {"112"}),
        });
    }

    // The row has to exist, because the looked-up entry is dereferenced unchecked. The cell is
    // returned by value, so one call's hits do not reach the next.
    game::GridInfo Cell(int id) {
        const game::GridCfg* cfg = game::CfgMgr::GetInstance()->GetCfg<game::GridCfg>();
        game::GridCfgInfo form;
        form.InitByCfgEntry(*cfg->GetEntryByKey(id), *cfg);
        game::GridInfo cell;
        cell.Init(form, 0, 0);
        return cell;
    }
};

TEST_F(GridInfoTest, NextFormsAreShallowCopiesOfTheirRows) {
    game::GridInfo cell = Cell(110);
    const auto& next = cell.OriCfgInfo.CfgNextGridInfoList;
    ASSERT_TRUE(next.has_value());
    ASSERT_EQ(next->size(), 2u);
    EXPECT_EQ((*next)[0].CfgId, 111);
    EXPECT_EQ((*next)[0].CfgColorId, 2);
    EXPECT_EQ((*next)[0].CrushStarLvNum, 1);
    EXPECT_EQ((*next)[0].DiscolorGridId, std::vector<int>{104});
    EXPECT_FALSE((*next)[1].CfgNextGridInfoList.has_value());  // 112 has a next list of its own
    EXPECT_FALSE(Cell(111).OriCfgInfo.CfgNextGridInfoList.has_value());
    EXPECT_EQ(cell.CurDiscolorIdArray(), (std::vector<int>{102, 103}));
}

TEST_F(GridInfoTest, HitsWalkTheNextFormsUntilHitPointsRunOut) {
    struct Case {
        int Id;
        std::vector<int> FormAfterHit;  // 0: destroyed by that hit
    };
    // Cell 110 has 3 hit points and two next forms, so it shows 111, then 112, then breaks. Cell
    // 120 has 4 hit points but one next form and stays on it. Cell 130 breaks at once, its next
    // forms unused.
    const Case cases[] = {
        {110, {111, 112, 0}},
        {120, {111, 111, 111, 0}},
        {130, {0}},
    };
    for (const Case& c : cases) {
        game::GridInfo cell = Cell(c.Id);
        for (size_t hit = 0; hit < c.FormAfterHit.size(); ++hit) {
            // The call is the hit itself, not a mere question: it moves the form on, so it runs
            // once per pass.
            const bool crushed = cell.IsWillCrush();
            EXPECT_EQ(crushed, c.FormAfterHit[hit] == 0) << c.Id << " hit " << hit + 1;
            if (!crushed) {
                EXPECT_EQ(cell.CurBindCfgInfo.CfgId, c.FormAfterHit[hit]) << c.Id << " hit " << hit + 1;
                EXPECT_EQ(cell.OriCfgInfo.CfgId, c.Id);
            }
        }
    }
}

TEST_F(GridInfoTest, RandomFormCellBecomesAFullNextFormAndKeepsItsHitPoints) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        engine::Random::InitState(seed);
        game::GridInfo cell = Cell(401);
        ASSERT_FALSE(cell.IsWillCrush());
        const int id = cell.CurBindCfgInfo.CfgId;
        ASSERT_TRUE(id == 402 || id == 403) << id;
        seen.insert(id);
        EXPECT_EQ(cell.OriCfgInfo.CfgId, id);
        EXPECT_EQ(cell.CurColor(), id == 402 ? 2 : 3);
        // The 3 hit points of 401 less this hit; the drawn row's own 5 or 6 are not taken over.
        EXPECT_EQ(cell.CurHp, 2);
        EXPECT_EQ(cell.CurNextIdx, -1);
        // The new form carries its own next list, so the following hit follows it.
        ASSERT_TRUE(cell.OriCfgInfo.CfgNextGridInfoList.has_value());
        EXPECT_FALSE(cell.IsWillCrush());
        EXPECT_EQ(cell.CurBindCfgInfo.CfgId, id == 402 ? 111 : 112);
    }
    EXPECT_EQ(seen.size(), 2u);  // the last next form can be drawn too
}

}  // namespace
