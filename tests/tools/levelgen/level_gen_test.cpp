#include "tools/levelgen/level_gen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/levelgen/level_sim.h"

namespace {

std::string SourceFile(const std::string& relative) {
    const char* root = std::getenv("MT_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The packaged level tables are exactly what the tool makes from the design parameters, so
// nobody edits a level by hand and loses it at the next run.
TEST(LevelGen, PackagedTablesAreTheToolsOutput) {
    auto params = tools::LevelGen::ParseParams(SourceFile("tools/levelgen/levels.json"));
    ASSERT_TRUE(params.has_value());
    const tools::LevelSet set = tools::LevelGen::Generate(*params);
    EXPECT_EQ(tools::LevelGen::WriteTable("LevelCfg", "Id", set.Levels),
              SourceFile("content/Cfgs/LevelCfg.json"));
    EXPECT_EQ(tools::LevelGen::WriteTable("ChapterCfg", "Id", set.Chapters),
              SourceFile("content/Cfgs/ChapterCfg.json"));
}

TEST(LevelGen, LevelsFollowTheChapterConventions) {
    auto params = tools::LevelGen::ParseParams(SourceFile("tools/levelgen/levels.json"));
    ASSERT_TRUE(params.has_value());
    const tools::LevelSet set = tools::LevelGen::Generate(*params);
    ASSERT_GE(set.Levels.size(), 100u);
    ASSERT_EQ(set.Chapters.size() * 10, set.Levels.size());
    for (size_t i = 0; i < set.Levels.size(); ++i) {
        const auto& level = set.Levels[i];
        const int chapter = static_cast<int>(i / 10) + 1;
        EXPECT_EQ(level.Id, 10001 + static_cast<int>(i));
        EXPECT_EQ(level.FirstAward, std::vector<std::string>{std::to_string(100 + chapter)});
        EXPECT_EQ(level.RepeatAward, std::vector<std::string>{std::to_string(200 + chapter)});
        EXPECT_EQ(set.Chapters[static_cast<size_t>(chapter - 1)].LevelIdList[i % 10], level.Id);
    }
    // The curve rises: the last boss is much stronger than the first level.
    EXPECT_GT(set.Levels.back().MonsterHp, 4 * set.Levels.front().MonsterHp);
}

TEST(LevelGen, UnusableParametersAreRefused) {
    for (const char* text : {"", "[]", "{}", R"({"Chapters":[{"Title":"x","Monsters":[],"Skills":[1]}]})"}) {
        EXPECT_FALSE(tools::LevelGen::ParseParams(text).has_value()) << text;
    }
}

}  // namespace

namespace {

// Two plain colours, cells 101 and 102, taking `hp` hits each.
tools::SimTables TwoColourTables(int hp) {
    tools::SimTables tables;
    protocol::GridCfgEntry cell;
    for (int colour = 1; colour <= 2; ++colour) {
        cell.Id = 100 + colour;
        cell.Color = colour;
        cell.Hp = hp;
        tables.Grids[cell.Id] = cell;
    }
    return tables;
}

// The tuning player: same seed, same play; no attack, no win; the first level is an easy win.
TEST(LevelSim, PlaysAreRepeatableAndFollowTheAttack) {
    tools::SimTables tables = TwoColourTables(1);
    protocol::LevelCfgEntry level;
    level.GenGridCfg = {"101#60", "102#60"};
    level.MonsterHp = 500;
    const auto first = tools::LevelSim::Play(tables, level, 10, 42);
    const auto again = tools::LevelSim::Play(tables, level, 10, 42);
    EXPECT_EQ(first.Damage, again.Damage);
    EXPECT_EQ(first.Taps, again.Taps);
    EXPECT_TRUE(first.Won);
    EXPECT_GT(first.Damage, 500);
    EXPECT_FALSE(tools::LevelSim::Play(tables, level, 0, 42).Won);
    level.GenGridCfg = {"101#99"};
    EXPECT_EQ(tools::LevelSim::Play(tables, level, 10, 42).Taps, 0);
}

// Unreadable pool elements and forms are skipped, never thrown: the play is the clean one's.
TEST(LevelSim, UnreadableTextsAreSkipped) {
    tools::SimTables clean = TwoColourTables(2);
    tools::SimTables broken = clean;
    broken.Grids[101].Next = {"oops"};
    broken.Grids[102].Next = {"999"};
    protocol::LevelCfgEntry level;
    level.MonsterHp = 500;
    level.GenGridCfg = {"101#60", "102#60"};
    const auto expected = tools::LevelSim::Play(clean, level, 10, 7);
    level.GenGridCfg = {"x#3", "101", "101#60", "1##2", "102#60"};
    tools::SimResult played;
    ASSERT_NO_THROW(played = tools::LevelSim::Play(broken, level, 10, 7));
    EXPECT_GT(played.Taps, 0);
    EXPECT_EQ(played.Taps, expected.Taps);
    EXPECT_EQ(played.Damage, expected.Damage);
}

}  // namespace
