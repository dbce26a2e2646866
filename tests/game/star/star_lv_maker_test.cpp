/*
 * Checks how StarLvMaker turns a level's pool of "id#count" elements into a full 10 x 10 grid plus
 * an optional bench. Cells are drawn at random from the expanded pool, so the tests fix the seed
 * or assert only what holds whatever the draw: ids, counts per kind, bench order and the place of
 * the last entry. Others cover the grid bonus, rejected pools, the monster's data and the
 * numbering of cells made during play. Most go through Make, which initialises the maker before
 * asking for a level.
 */
#include "game/star/star_lv_maker.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/console.h"
#include "star_tables.h"

namespace {

using game::StarLvBufferType;
using startest::Global;
using startest::Grid;
using startest::Level;

class StarLvMakerTest : public startest::StarTablesTest {
protected:
    std::shared_ptr<game::LvInfo> Make(int lvId, StarLvBufferType buffer = StarLvBufferType::None) {
        _maker.Init();
        return _maker.MakeLvInfo(lvId, buffer);
    }

    // Counts by the kind a cell is currently bound to, over grid and bench together, so the result
    // does not depend on where the draw put a cell. Empty grid cells and an absent bench add
    // nothing.
    static int CountOf(const game::LvInfo& lv, int cfgId) {
        int n = 0;
        for (const auto& line : lv.GridInfoArray)
            for (const auto& cell : line) n += cell != nullptr && cell->CurBindCfgInfo.CfgId == cfgId;
        if (lv.BenchGridInfoList)
            for (const auto& cell : *lv.BenchGridInfoList) n += cell.CurBindCfgInfo.CfgId == cfgId;
        return n;
    }

    game::StarLvMaker _maker;
};

TEST_F(StarLvMakerTest, PoolFillsGridRowByRowAndLeavesTheRestOnTheBenchInPoolOrder) {
    // The pool's last entry is the only 105, so where it lands shows the last-entry rule.
    SetTable<game::LevelCfg>({Level(4, {"101#40", "102#40", "103#29", "105#1"})});
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        engine::Random::InitState(seed);
        auto lv = Make(4);
        ASSERT_NE(lv, nullptr);
        ASSERT_EQ(lv->RowCount(), 10);
        ASSERT_EQ(lv->ColCount(), 10);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) {
                const game::GridInfo* cell = lv->GetGrid(r, c);
                ASSERT_NE(cell, nullptr);
                // Ids follow the fill order: row 2, column 3 gets 2 x 10 + 3 + 1 = 24. The grid
                // uses 1 to 100, so the 10 entries left of the 110 carry on from 101 on the bench.
                EXPECT_EQ(cell->GId, r * 10 + c + 1);
                EXPECT_EQ(cell->CurHp, 1);
                EXPECT_EQ(cell->CurNextIdx, -1);
            }
        ASSERT_TRUE(lv->BenchGridInfoList.has_value());
        const auto& bench = *lv->BenchGridInfoList;
        ASSERT_EQ(bench.size(), 10u);
        for (size_t i = 0; i < bench.size(); ++i) EXPECT_EQ(bench[i].GId, 101 + static_cast<int>(i));
        // What stays is a run of the pool in its order, so ids never go down along the bench;
        // the pool's last entry is never drawn while others remain.
        for (size_t i = 1; i < bench.size(); ++i)
            EXPECT_LE(bench[i - 1].OriCfgInfo.CfgId, bench[i].OriCfgInfo.CfgId);
        EXPECT_EQ(bench.back().CurBindCfgInfo.CfgId, 105);
        EXPECT_EQ(CountOf(*lv, 101), 40);
        EXPECT_EQ(CountOf(*lv, 102), 40);
        EXPECT_EQ(CountOf(*lv, 103), 29);
        EXPECT_EQ(CountOf(*lv, 105), 1);
    }
}

TEST_F(StarLvMakerTest, ExactlyHundredEntriesLeaveNoBenchAndTheLastEntryEndsTopRight) {
    SetTable<game::LevelCfg>({Level(2, {"101#99", "105#1"})});
    for (uint32_t seed : {5u, 6u, 7u}) {
        engine::Random::InitState(seed);
        auto lv = Make(2);
        ASSERT_NE(lv, nullptr);
        EXPECT_FALSE(lv->BenchGridInfoList.has_value());
        // With exactly 100 entries the last one is drawn when it is alone, so it fills the final
        // cell, row 9, column 9, under any seed.
        EXPECT_EQ(lv->GetGrid(9, 9)->CurBindCfgInfo.CfgId, 105);
    }
}

TEST_F(StarLvMakerTest, SameSeedMakesTheSameLevel) {
    engine::Random::InitState(42);
    auto a = Make(1);
    // The first Make has advanced the shared random state, so the seed must be set again for the
    // second to repeat its draws.
    engine::Random::InitState(42);
    auto b = Make(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(engine::json::ToJson(*a->BenchGridInfoList), engine::json::ToJson(*b->BenchGridInfoList));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(a->GetGrid(r, c)->CurColor(), b->GetGrid(r, c)->CurColor());
}

TEST_F(StarLvMakerTest, GridBonusScalesEveryCountInSinglePrecision) {
    // 1.3f x 40 rounds to 52 in single precision; the same float taken in double is 51.99...
    SetTable<game::GlobalCfg>({Global("GridAdd", {"3000"})});
    SetTable<game::LevelCfg>({Level(3, {"101#40", "102#70"})});
    auto plain = Make(3, StarLvBufferType::None);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CountOf(*plain, 101), 40);
    EXPECT_EQ(plain->BenchGridInfoList->size(), 10u);
    // The factor is 1 + 0.3, applied to each pool element separately: 40 becomes 52 and 70 becomes
    // 91. The grid still takes 100, so the bench grows to 143 - 100 = 43.
    auto more = Make(3, StarLvBufferType::AddLvGrid);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(CountOf(*more, 101), 52);
    EXPECT_EQ(CountOf(*more, 102), 91);
    EXPECT_EQ(more->BenchGridInfoList->size(), 43u);
}

TEST_F(StarLvMakerTest, BadPoolElementsAreSkippedAndBrokenLevelsGiveNoLevel) {
    LogErrors();
    SetTable<game::LevelCfg>({
        // Bad elements (a count no level could use among them), and enough good ones.
        Level(10, {"101#0", "102", "999#5", "x#3", "102#2000000000", "101#100"}),
        Level(11, {}),                    // no pool at all
        Level(12, {"101#0", "999#20"}),   // nothing valid
        Level(13, {"101#60", "102#39"}),  // one short of a full grid
    });
    struct Case {
        int LvId;
        bool Made;
        const char* Message;
    };
    // A bad element costs only itself: level 10 logs an error yet is made from its last element,
    // 100 cells of 101. A level is refused when the valid entries cannot fill the grid, as with 60
    // + 39 = 99, or when it has no row.
    const Case cases[] = {
        {10, true, "关卡格子配置错误格子Id"}, {11, false, "关卡格子配置错误"},
        {12, false, "关卡格子配置错误Pool"},  {13, false, "关卡格子配置错误Pool"},
        {77, false, "无关卡配置 :77"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier level's message from satisfying this
        // check.
        engine::ConsoleCapture console;
        auto lv = Make(c.LvId);
        EXPECT_EQ(lv != nullptr, c.Made) << c.LvId;
        EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, c.Message)) << c.LvId;
    }
    auto lv = Make(10);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(CountOf(*lv, 101), 100);
    EXPECT_FALSE(lv->BenchGridInfoList.has_value());
}

TEST_F(StarLvMakerTest, LevelAndMonsterComeFromTheirRows) {
    auto lv = Make(1);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->CfgId, 1);
    EXPECT_EQ(lv->CfgName, "Lv1");
    EXPECT_EQ(lv->CfgCostHeartNum, 1);
    const game::MonsterInfo& m = lv->MonsterInfo;
    EXPECT_EQ(m.CfgId, 7);
    EXPECT_EQ(m.CfgName, "Slime");
    // Health comes from the level row, the name from the monster row and the skill values from the
    // skill row, so this also checks that the three are joined by id.
    EXPECT_EQ(m.CfgHp, 1000);
    EXPECT_EQ(m.CurHp, 1000);
    EXPECT_EQ(m.CfgSkillId, 70);
    EXPECT_EQ(m.CfgSkillRequireHp, 5000);
    EXPECT_EQ(m.CfgSkillColdTime, 2);
    EXPECT_EQ(m.CurSkillColdTime, 0);
    ASSERT_EQ(m.CfgSkillArray.size(), 2u);
    EXPECT_EQ(m.CfgSkillArray[1].Weight, 1);
    EXPECT_EQ(m.CfgSkillArray[1].TargetCnt, 4);
    EXPECT_EQ(m.CfgSkillArray[1].SkillResultGridId, 1001);
}

TEST_F(StarLvMakerTest, CellsMadeDuringPlayNumberFrom8001AndRestartAtEachMake) {
    LogErrors();
    _maker.Init();
    EXPECT_EQ(_maker.MakeNewGridInfo(1001)->GId, 8001);
    engine::ConsoleCapture console;
    // A failed request returns null but still uses up a number, here 8002, which is why the next
    // cell is 8003.
    EXPECT_EQ(_maker.MakeNewGridInfo(4242), nullptr);
    EXPECT_TRUE(console.Contains("GridCfg Error 4242"));
    EXPECT_EQ(_maker.MakeNewGridInfo(1101)->GId, 8003);
    // Init is not called again here, so it is MakeLvInfo itself that restarts the numbering at
    // 8001.
    ASSERT_NE(_maker.MakeLvInfo(1, StarLvBufferType::None), nullptr);
    auto bomb = _maker.MakeNewGridInfo(1201);
    EXPECT_EQ(bomb->GId, 8001);
    EXPECT_EQ(bomb->CurBindCfgInfo.CfgId, 1201);
}

}  // namespace
