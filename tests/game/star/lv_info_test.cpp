/*
 * Checks the board of a level: whether a move is left, which cells count as bombs or monster
 * targets, recolouring, filling gaps from the bench, shuffling, and saving. Most boards are drawn
 * as strings by Board, with row 0 first, and cells are numbered in reading order so that a test
 * can follow them by GId. Random steps run under fixed seeds, and the checks hold for each seed
 * tried. The recolouring test alone uses the table fixture, since it looks forms up by id.
 */
#include "game/star/lv_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/snapshot_hooks.h"
#include "star_tables.h"

namespace {

using startest::Grid;

// The original and the bound form start out equal and there is one hit point, so a test has to set
// by hand whatever should differ.
game::GridInfoPtr MakeCell(int cfgId, int color, int gid) {
    auto cell = std::make_shared<game::GridInfo>();
    cell->OriCfgInfo.CfgId = cfgId;
    cell->OriCfgInfo.CfgColorId = color;
    cell->CurBindCfgInfo = cell->OriCfgInfo;
    cell->CurHp = 1;
    cell->GId = gid;
    return cell;
}

// Rows from row 0 (bottom) up. '1'..'5' plain cells of that colour, 'B' a bomb, 'X' an
// untappable cell of colour 6, 'Y' an untappable cell of colour 1, '.' an empty place.
game::LvInfo Board(const std::vector<std::string>& rows) {
    game::LvInfo lv;
    // The width comes from the first row, so rows must not be empty and no later row may be longer
    // than the first.
    lv.CreateGrid(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    int gid = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            game::GridInfoPtr cell;
            if (ch >= '1' && ch <= '5') cell = MakeCell(100 + (ch - '0'), ch - '0', ++gid);
            if (ch == 'B') cell = MakeCell(1001, 0, ++gid);
            if (ch == 'X') cell = MakeCell(1301, 6, ++gid);
            if (ch == 'Y') cell = MakeCell(1301, 1, ++gid);
            // A character that matched nothing above, such as '.', leaves the pointer null, and
            // null is how the board marks an empty place.
            lv.GridInfoArray[r][c] = cell;
        }
    return lv;
}

// Fills 10 by 10 places with no equal neighbours: one step along a row shifts the colour by 1 and
// one step up a column by 2, modulo 5. Row 0 reads 1234512345 and row 1 reads 3451234512.
game::LvInfo FullLockedBoard() {
    std::vector<std::string> rows;
    for (int r = 0; r < 10; ++r) {
        std::string row;
        for (int c = 0; c < 10; ++c) row += static_cast<char>('1' + (r * 2 + c) % 5);
        rows.push_back(row);
    }
    return Board(rows);
}

// Sorting takes the positions out, so two boards compare equal when they hold the same cells in
// whatever order.
std::vector<int> GIdsOf(const game::LvInfo& lv) {
    std::vector<int> ids;
    for (const auto& line : lv.GridInfoArray)
        for (const auto& cell : line)
            if (cell) ids.push_back(cell->GId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(LvInfoTest, LockTest) {
    struct Case {
        std::vector<std::string> Rows;
        bool Locked;
        const char* Why;
    };
    // Rows are listed bottom first, so in "3", "X", "1", "1" the pair of 1s lies above the
    // untappable cell. The board still counts as locked, because that column is not compared past
    // it.
    const Case cases[] = {
        {{"12", "21"}, true, "no same-coloured neighbours"},
        {{"3113"}, false, "pair in a row"},
        {{"2", "1", "1"}, false, "pair in a column"},
        {{"1.1"}, true, "a gap parts a row"},
        {{"1X1"}, true, "an untappable cell parts a row"},
        {{"1Y"}, true, "an untappable cell never pairs, whatever its colour"},
        {{"Y", "1"}, true, "nor in a column"},
        {{"2B3"}, false, "a bomb can always be tapped"},
        {{"23", "32", "2B"}, false, "a bomb anywhere"},
        {{"3", "X", "1", "1"}, true, "cells above an untappable cell are not compared"},
        {{"32", "X1", "11"}, false, "the row pair above still counts"},
        {{"3", ".", "1", "1"}, true, "cells above a gap are not compared"},
    };
    for (const Case& c : cases) EXPECT_EQ(Board(c.Rows).CheckIsLock(), c.Locked) << c.Why;
    EXPECT_TRUE(FullLockedBoard().CheckIsLock());
}

TEST(LvInfoTest, BombTestAndMonsterTargets) {
    game::LvInfo lv;
    lv.CreateGrid(10, 10);
    lv.GridInfoArray[0][3] = MakeCell(103, 3, 1);
    lv.GridInfoArray[2][9] = MakeCell(199, 1, 2);
    lv.GridInfoArray[1][1] = MakeCell(401, 4, 3);
    lv.GridInfoArray[5][5] = MakeCell(1102, 0, 4);
    lv.GridInfoArray[6][6] = MakeCell(1301, 6, 5);
    // A target is written as row * 100 + column, whatever the board's width: row 2, column 9 gives
    // 209. The cells with ids 401, 1102 and 1301 are not targets, though 401 has a plain colour.
    EXPECT_EQ(lv.GetMonsterTargetGridIdx(), (std::vector<int>{3, 209}));
    EXPECT_TRUE(lv.CheckGridIsBomb(5, 5));
    EXPECT_FALSE(lv.CheckGridIsBomb(6, 6));
    EXPECT_FALSE(lv.CheckGridIsBomb(0, 0));   // empty
    EXPECT_FALSE(lv.CheckGridIsBomb(10, 0));  // outside
}

class LvInfoTablesTest : public startest::StarTablesTest {};

TEST_F(LvInfoTablesTest, DiscolorGivesTheCellAFreshFormAndKeepsItsIdentity) {
    SetTable<game::GridCfg>({Grid(101, 1), Grid(102, 2), Grid(140, 4, 2, {"102"}, {105})});
    game::LvInfo lv = Board({"12"});
    // Puts the cell part of the way through its next forms, so that the -1 below proves a reset
    // and not just a starting value.
    lv.GridInfoArray[0][1]->CurNextIdx = 0;
    lv.DoDiscolor(0, 1, 140);
    const game::GridInfo* cell = lv.GetGrid(0, 1);
    EXPECT_EQ(cell->GId, 2);
    EXPECT_EQ(cell->OriCfgInfo.CfgId, 140);
    EXPECT_EQ(cell->CurBindCfgInfo.CfgId, 140);
    EXPECT_EQ(cell->CurColor(), 4);
    // The hit points come from the new row; the cell had 1 before.
    EXPECT_EQ(cell->CurHp, 2);
    EXPECT_EQ(cell->CurNextIdx, -1);
    EXPECT_EQ(cell->CurDiscolorIdArray(), std::vector<int>{105});
    lv.DoDiscolor(0, 0, 9999);  // unknown form: the cell stays as it was
    EXPECT_EQ(lv.GetGrid(0, 0)->CurBindCfgInfo.CfgId, 101);
}

// The order in which the bench is drawn depends on the seed, but the places are filled row by row
// and the bench's last cell, 203, comes out last.
TEST(LvInfoTest, BenchFillsEmptyPlacesInRowOrderAndKeepsItsLastCellForLast) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        engine::Random::InitState(seed);
        game::LvInfo lv = Board({"1.2", "..3"});
        lv.BenchGridInfoList.emplace();
        for (int gid : {201, 202, 203}) lv.BenchGridInfoList->push_back(*MakeCell(104, 4, gid));
        auto filled = lv.DoFetchBench();
        ASSERT_TRUE(filled.has_value());
        ASSERT_EQ(filled->size(), 3u);
        const int expected[3][2] = {{0, 1}, {1, 0}, {1, 1}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ((*filled)[i].RowIdx, expected[i][0]);
            EXPECT_EQ((*filled)[i].ColIdx, expected[i][1]);
        }
        EXPECT_EQ(lv.GetGrid(1, 1)->GId, 203);
        EXPECT_TRUE(lv.BenchGridInfoList->empty());
        // No value means there was nothing on the bench to place. It differs from an empty list,
        // which means cells were waiting but no place was free.
        EXPECT_FALSE(lv.DoFetchBench().has_value());  // an empty bench
    }
    game::LvInfo two = Board({"1..", "234"});
    two.BenchGridInfoList.emplace();
    for (int gid : {201, 202, 203}) two.BenchGridInfoList->push_back(*MakeCell(104, 4, gid));
    // Three cells wait for two gaps, so one stays behind, and it is again the last one.
    ASSERT_EQ(two.DoFetchBench()->size(), 2u);
    ASSERT_EQ(two.BenchGridInfoList->size(), 1u);
    EXPECT_EQ((*two.BenchGridInfoList)[0].GId, 203);
    EXPECT_TRUE(two.DoFetchBench()->empty());  // no empty place left

    // Here the bench list was never created, which gives the same answer as an empty one.
    game::LvInfo none = Board({"1."});
    EXPECT_FALSE(none.DoFetchBench().has_value());
}

TEST(LvInfoTest, ShuffleKeepsEveryCellAndLeavesTheLastPlaceToAFullBoard) {
    game::LvInfo full = FullLockedBoard();
    const std::vector<int> before = GIdsOf(full);
    engine::Random::InitState(7);
    full.SwitchGrid();
    EXPECT_EQ(GIdsOf(full), before);
    EXPECT_NE(full.GetGrid(9, 9), nullptr);

    for (uint32_t seed : {1u, 2u, 3u}) {
        engine::Random::InitState(seed);
        game::LvInfo lv = FullLockedBoard();
        // Clears the top row, so place (9, 9) is empty before the shuffle and a cell found there
        // afterwards could only have been moved in.
        for (int c = 0; c < 10; ++c) lv.GridInfoArray[9][c] = nullptr;  // 90 cells
        const std::vector<int> ids = GIdsOf(lv);
        lv.SwitchGrid();
        EXPECT_EQ(GIdsOf(lv), ids);
        // Place 99 is drawn only when it is the last place left, which 90 cells never reach.
        EXPECT_EQ(lv.GetGrid(9, 9), nullptr);
    }
}

// The two-dimensional array is not written out. The hook before saving flattens it into a list
// with row and column counts, and the hook after loading builds it again, gaps included, so both
// hooks are needed around the JSON calls.
TEST(LvInfoTest, SavedFormCarriesTheGridWithItsGaps) {
    game::LvInfo lv = Board({"1.2", "..3", "4B."});
    lv.CfgId = 9;
    lv.GridInfoArray[0][2]->CurHp = 7;
    game::GridCfgInfo next;
    next.CfgId = 111;
    next.DiscolorGridId = {104};
    lv.GridInfoArray[0][2]->OriCfgInfo.CfgNextGridInfoList = std::vector<game::GridCfgInfo>{next};
    lv.BenchGridInfoList.emplace();
    lv.BenchGridInfoList->push_back(*MakeCell(105, 5, 50));
    game::LvInfo saved = lv;
    game::SnapshotHooks::CallBeforeSerialize(saved);
    const std::string text = engine::json::ToJson(saved);
    EXPECT_EQ(text.find("GridInfoArray"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this fixes the
    // order of the first saved fields.
    EXPECT_EQ(text.rfind("{\"CfgId\":9,\"CfgName\":\"\",\"CfgCostHeartNum\":0,\"MonsterInfo\":{", 0), 0u);
    EXPECT_NE(text.find("\"_rowCnt\":3,\"_colCnt\":3,\"BenchGridInfoList\":[{"), std::string::npos);

    game::LvInfo back;
    ASSERT_TRUE(engine::json::FromJson(text, back));
    game::SnapshotHooks::CallAfterDeserialize(back);
    // The flat list serves only the transfer and is emptied once the grid stands again.
    EXPECT_TRUE(back._gridInfoList.empty());
    ASSERT_EQ(back.RowCount(), 3);
    ASSERT_EQ(back.ColCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const game::GridInfo* a = lv.GetGrid(r, c);
            const game::GridInfo* b = back.GetGrid(r, c);
            // Checks that gaps fall in the same places, and stops before a null cell on one side
            // could be dereferenced.
            ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
            if (a == nullptr) continue;
            EXPECT_EQ(b->GId, a->GId);
            EXPECT_EQ(b->CurHp, a->CurHp);
            EXPECT_EQ(b->CurBindCfgInfo.CfgId, a->CurBindCfgInfo.CfgId);
        }
    const auto& backNext = back.GetGrid(0, 2)->OriCfgInfo.CfgNextGridInfoList;
    ASSERT_TRUE(backNext.has_value());
    EXPECT_EQ((*backNext)[0].CfgId, 111);
    EXPECT_EQ((*backNext)[0].DiscolorGridId, std::vector<int>{104});
    EXPECT_FALSE(back.GetGrid(0, 0)->OriCfgInfo.CfgNextGridInfoList.has_value());
    ASSERT_TRUE(back.BenchGridInfoList.has_value());
    EXPECT_EQ((*back.BenchGridInfoList)[0].GId, 50);

    // Counts that do not match the list are a damaged file: no grid, and nothing huge allocated.
    game::LvInfo damaged;
    // One entry is set against 1000000 by 1000000 places. Their product, 10^12, does not fit in a
    // 32-bit int, so the case also covers a count check that multiplies.
    ASSERT_TRUE(engine::json::FromJson(
        "{\"_gridInfoList\":[{\"GId\":1}],\"_rowCnt\":1000000,\"_colCnt\":1000000}", damaged));
    game::SnapshotHooks::CallAfterDeserialize(damaged);
    EXPECT_EQ(damaged.RowCount(), 0);
}

}  // namespace
