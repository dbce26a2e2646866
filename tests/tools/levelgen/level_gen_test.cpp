#include "tools/levelgen/level_gen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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
        const bool bossAward = i % 10 == 9 && params->BossFirstAwardBase > 0;
        const int firstAward = bossAward ? params->BossFirstAwardBase : params->FirstAwardBase;
        EXPECT_EQ(level.FirstAward, std::vector<std::string>{std::to_string(firstAward + chapter)});
        EXPECT_EQ(level.RepeatAward, std::vector<std::string>{std::to_string(200 + chapter)});
        EXPECT_EQ(set.Chapters[static_cast<size_t>(chapter - 1)].LevelIdList[i % 10], level.Id);
    }
    // The curve rises: the last boss is much stronger than the first level.
    EXPECT_GT(set.Levels.back().MonsterHp, 3 * set.Levels.front().MonsterHp);
}

TEST(LevelGen, UnusableParametersAreRefused) {
    for (const char* text : {"", "[]", "{}", R"({"Chapters":[{"Title":"x","Monsters":[],"Skills":[1]}]})"}) {
        EXPECT_FALSE(tools::LevelGen::ParseParams(text).has_value()) << text;
    }
}

}  // namespace

namespace {

// A boss is its chapter's strongest monster, also when its skill is far harsher than the
// chapter's (its skill factor alone would give it fewer hit points).
TEST(LevelGen, EveryBossHasItsChaptersMostHitPoints) {
    auto params = tools::LevelGen::ParseParams(SourceFile("tools/levelgen/levels.json"));
    ASSERT_TRUE(params.has_value());
    for (auto& chapter : params->Chapters) chapter.BossSkill = 4;
    params->Hp.SkillFactor["4"] = 0.2;
    params->Hp.BossFactor = 0.5;
    const tools::LevelSet set = tools::LevelGen::Generate(*params);
    for (size_t c = 0; c < set.Levels.size() / 10; ++c) {
        const auto& boss = set.Levels[c * 10 + 9];
        for (size_t i = 0; i < 9; ++i) EXPECT_GT(boss.MonsterHp, set.Levels[c * 10 + i].MonsterHp) << boss.Id;
    }
}

}  // namespace

namespace {

// With one star colour, a level's star cells are all of one colour, whose plain cells are
// the rarest and which no tougher cell takes.
TEST(LevelGen, StarCellsShareARareColour) {
    auto params = tools::LevelGen::ParseParams(SourceFile("tools/levelgen/levels.json"));
    ASSERT_TRUE(params.has_value());
    params->Pool.StarColourWeight = 40;
    params->Pool.StarColourFrom = 1;
    params->Pool.StarCells = 3;
    const tools::LevelSet set = tools::LevelGen::Generate(*params);
    for (const auto& level : set.Levels) {
        std::map<int, int> count;  // cell id -> entries
        for (const std::string& element : level.GenGridCfg)
            count[std::stoi(element.substr(0, element.find('#')))] =
                std::stoi(element.substr(element.find('#') + 1));
        int starColour = 0;
        for (int c = 1; c <= 5; ++c)
            if (count[500 + c] > 0) {
                EXPECT_EQ(starColour, 0) << level.Id << ": star cells of two colours";
                starColour = c;
            }
        ASSERT_NE(starColour, 0) << level.Id;
        EXPECT_EQ(count[500 + starColour], 3) << level.Id;
        for (int c = 1; c <= 5; ++c) {
            if (c == starColour || count[100 + c] == 0) continue;  // a four-colour level
            EXPECT_LT(count[100 + starColour], count[100 + c]) << level.Id;
        }
        for (int base : {200, 300, 400, 410}) EXPECT_EQ(count[base + starColour], 0) << level.Id;
    }
}

}  // namespace
