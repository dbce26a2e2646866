/*
 * Checks the table classes directly, without CfgMgr: JSON text is parsed into a table, which is
 * then queried by key, by index or by a rule of its own. The Load helper parses first and calls
 * DoMapEntry afterwards, before any lookup is made. The last test covers the CfgUtils conversions
 * of server item lists.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/cfg/cfg_utils.h"
#include "game/cfg/gen_bomb_cfg.h"
#include "game/cfg/global_cfg.h"
#include "game/cfg/grid_cfg.h"
#include "game/cfg/level_cfg.h"

namespace {

template <class Table>
Table Load(const char* json) {
    Table table;
    // An ASSERT macro can't be used in a function that returns a value, so a failed parse is
    // recorded and the test carries on with the table as it is.
    EXPECT_TRUE(table.LoadFromJson(json));
    table.DoMapEntry();
    return table;
}

TEST(GlobalCfg, KeysAreExactAndFractionsAreTenThousandths) {
    auto globals = Load<game::GlobalCfg>(
        R"({"_entryList":[{"Name":"HpReduce","Value":["2000"]},{"Name":"GridAdd","Value":[]},{"Name":"AttackAdd","Value":["abc"]}]})");
    // The text "2000" divided by 10000 gives 0.2. An unknown key, an empty list and text that is
    // no number all give 0 instead of failing.
    EXPECT_FLOAT_EQ(globals.GetTenThousandthValue("HpReduce"), 0.2f);
    EXPECT_EQ(globals.GetEntryByKey("hpreduce"), nullptr);
    EXPECT_EQ(globals.GetTenThousandthValue("hpreduce"), 0.0f);
    EXPECT_EQ(globals.GetTenThousandthValue("GridAdd"), 0.0f);
    EXPECT_EQ(globals.GetTenThousandthValue("AttackAdd"), 0.0f);
}

TEST(GlobalCfg, ReviveNeedIsClampedToItsEntries) {
    auto globals = Load<game::GlobalCfg>(
        R"({"_entryList":[{"Name":"ReviveNeed","Value":["100","200","300"]},{"Name":"Empty","Value":[]}]})");
    // The argument is an index into the list, limited to 0..2 here: -1 reads entry 0 (100) and 5
    // reads entry 2 (300). An empty list or an absent name has nothing to clamp to and gives 0.
    const std::vector<std::pair<int, int>> cases = {{-1, 100}, {0, 100}, {1, 200}, {2, 300}, {5, 300}};
    for (auto [revives, need] : cases)
        EXPECT_EQ(globals.GetClampedIntValue("ReviveNeed", revives), need) << revives;
    EXPECT_EQ(globals.GetClampedIntValue("Empty", 0), 0);
    EXPECT_EQ(globals.GetClampedIntValue("Absent", 0), 0);
}

TEST(GenBombCfg, FirstMatchingRowWins) {
    auto bombs = Load<game::GenBombCfg>(R"({"_entryList":[
        {"Id":1,"TriggerRang":[9],"GenId":1301},
        {"Id":2,"TriggerRang":[6,7],"GenId":1001},
        {"Id":3,"TriggerRang":[7,100],"GenId":1201}]})");
    // Two numbers form an inclusive range: 8 and 100 hit [7,100], 101 misses. 7 lies in both
    // ranges and the earlier row wins. 9 yields 1201, so the single-number row [9] does not match
    // at all.
    const std::vector<std::pair<int, int>> cases = {{5, 0},    {6, 1001},   {7, 1001}, {8, 1201},
                                                    {9, 1201}, {100, 1201}, {101, 0}};
    for (auto [size, genId] : cases) {
        const auto* row = bombs.FindEntryByCrushCnt(size);
        EXPECT_EQ(row ? row->GenId : 0, genId) << size;
    }
}

TEST(CfgTable, IndexLookupsAndRowChecks) {
    auto grids = Load<game::GridCfg>(
        R"({"_entryList":[{"Id":101,"Color":1},{"Id":102,"Color":2},{"Id":101,"Color":9}]})");
    // The repeated 101 still counts as a row and keeps its index; only the key lookup passes over
    // it.
    EXPECT_EQ(grids.GetEntryCount(), 3);
    // A repeated key keeps its first row.
    EXPECT_EQ(grids.GetEntryByKey(101)->Color, 1);
    EXPECT_EQ(grids.GetEntryByIndex(1)->Id, 102);
    EXPECT_EQ(grids.GetEntryByIndex(3), nullptr);
    EXPECT_EQ(grids.GetEntryByIndex(-1), nullptr);

    protocol::GridCfgEntry grid;
    grid.Id = 103;
    EXPECT_TRUE(grids.AddEntry(grid));
    // A row of another table's type is refused, so the count rises from 3 to 4 and not to 5.
    EXPECT_FALSE(grids.AddEntry(protocol::LevelCfgEntry{}));
    EXPECT_EQ(grids.GetEntryCount(), 4);

    EXPECT_FALSE(grids.LoadFromJson("not json"));
    // A failed parse leaves the rows already held in place.
    EXPECT_EQ(grids.GetEntryCount(), 4);
}

// Declared only in this test, so the converters must work with an item type they don't know, as
// long as it has these two members.
struct SvrItem {
    int prop_id = 0;
    int prop_num = 0;
};

TEST(CfgUtils, IconPathsAndServerItemLists) {
    EXPECT_EQ(game::CfgUtils::GetPropDynIconAddr(7), "DynIcon/7");
    // An absent list stays absent and does not turn into an empty one.
    EXPECT_FALSE(
        game::CfgUtils::ConvertPlayerSourceToPropItemList(std::optional<std::vector<SvrItem>>()).has_value());
    auto items =
        game::CfgUtils::ConvertUpNeedToPropItemList(std::optional<std::vector<SvrItem>>({{1, 500}, {21, 3}}));
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].PropId, 1);
    EXPECT_EQ((*items)[0].Num, 500);
    EXPECT_EQ((*items)[1].PropId, 21);
    EXPECT_EQ((*items)[1].Num, 3);
}

}  // namespace
