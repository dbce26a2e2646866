#include "tools/levelgen/hp_fit.h"

#include <gtest/gtest.h>

#include "tools/levelgen/level_gen.h"

namespace {

tools::LevelGenParams TwoChapters() {
    tools::LevelGenParams params;
    params.LevelsPerChapter = 3;
    params.Hp.Round = 10;
    for (int c = 0; c < 3; ++c) {
        tools::ChapterParams chapter;
        chapter.Title = "c" + std::to_string(c);
        chapter.Monsters = {1};
        chapter.Boss = 2;
        chapter.Skills = {1};
        chapter.BossSkill = 1;
        params.Chapters.push_back(chapter);
    }
    params.Targets.FirstChapter = {0.99, 0.9, 0.8};
    params.Targets.Shape = {0.7, 0.6};
    params.Targets.BossFirst = 0.5;
    params.Targets.BossLast = 0.3;
    return params;
}

// The first chapter by its list, the later ones by the shape, their bosses evenly from the
// first to the last figure.
TEST(HpFit, TargetsFollowTheDesign) {
    const tools::LevelGenParams params = TwoChapters();
    const double expected[] = {0.99, 0.9, 0.8, 0.7, 0.6, 0.5, 0.7, 0.6, 0.3};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(tools::HpFit::TargetWinRate(params, i), expected[i]) << i;
}

// A share p of the plays reach the fitted hit points: with damages 100..1000 and p = 0.7 the
// three weakest plays fall short.
TEST(HpFit, HitPointsAreTheDamageTheWantedShareReaches) {
    const std::vector<long long> damages = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};
    EXPECT_DOUBLE_EQ(tools::HpFit::DamageReachedBy(damages, 0.7), 400.0);
    EXPECT_DOUBLE_EQ(tools::HpFit::DamageReachedBy(damages, 1.0), 100.0);
    EXPECT_DOUBLE_EQ(tools::HpFit::DamageReachedBy(damages, 0.0), 1100.0);
    EXPECT_DOUBLE_EQ(tools::HpFit::DamageReachedBy(damages, 0.75), 350.0);
    EXPECT_DOUBLE_EQ(tools::HpFit::DamageReachedBy({}, 0.5), 0.0);
}

// Only the fitted player's measured levels change; the tables then carry the fitted hit
// points, and the parameters written back read as the same parameters.
TEST(HpFit, FittedHitPointsReachTheTablesAndSurviveTheFile) {
    tools::LevelGenParams params = TwoChapters();
    tools::MeasuredReport report;
    for (const char* policy : {"greedy", "lookahead"}) {
        tools::MeasuredLevel level;
        level.LevelId = params.FirstLevelId + 4;  // second chapter, second level: target 0.6
        level.Policy = policy;
        level.Damages = {1000, 2000, 3000, 4000, 5000, 6000};
        if (std::string(policy) == "lookahead") level.Damages = {9000, 9000};
        report.Levels.push_back(level);
    }
    EXPECT_EQ(tools::HpFit::Apply(params, report, "greedy"), 1);
    ASSERT_EQ(params.Chapters[1].Hp.size(), 2u);
    EXPECT_EQ(params.Chapters[1].Hp[1], 3000);
    EXPECT_TRUE(params.Chapters[0].Hp.empty());

    params.Chapters[1].Hp[0] = 2500;
    const tools::LevelSet set = tools::LevelGen::Generate(params);
    EXPECT_EQ(set.Levels[3].MonsterHp, 2500);
    EXPECT_EQ(set.Levels[4].MonsterHp, 3000);
    // A boss the fit left without its own figure is still its chapter's strongest.
    EXPECT_GT(set.Levels[5].MonsterHp, 3000);

    const auto again = tools::LevelGen::ParseParams(tools::HpFit::ParamsText(params));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(tools::HpFit::ParamsText(*again), tools::HpFit::ParamsText(params));
    EXPECT_EQ(again->Chapters[1].Hp, params.Chapters[1].Hp);
}

// Hit points never fall: a level whose target asks for less than the level before it (or the
// same place of the chapter before) keeps that floor and gets the plain cells that bring its
// damage up to it, by the measured gain; a level that no longer needs its cells gives them back.
// The plays of one level in several reports count together.
TEST(HpFit, HitPointsNeverFallAndCellsMakeUpTheDifference) {
    tools::LevelGenParams params = TwoChapters();
    params.Pool.SizeStart = params.Pool.SizeEnd = 100;
    params.Pool.CellsGain = 1.0;
    params.Chapters[0].Cells = {0, 0, 30};
    const auto level = [](int id, std::vector<long long> damages) {
        tools::MeasuredLevel m;
        m.LevelId = id;
        m.Policy = "greedy";
        m.Damages = std::move(damages);
        return m;
    };
    tools::MeasuredReport report;
    // Chapter 1: 0.99, 0.9, 0.8. Its first level reaches 1000, its second only 800 at 0.9 (half
    // its plays in one report, half in another), its third 2600 at 0.8 with 30 cells it no
    // longer needs.
    report.Levels.push_back(level(params.FirstLevelId, {1000, 1000}));
    report.Levels.push_back(level(params.FirstLevelId + 1, {800, 800}));
    report.Levels.push_back(level(params.FirstLevelId + 1, {800, 800, 800, 800, 800, 800, 800, 800}));
    report.Levels.push_back(level(params.FirstLevelId + 2, {2600, 2600}));
    // Chapter 2's first level (0.7) reaches 500, below chapter 1's first.
    report.Levels.push_back(level(params.FirstLevelId + 3, {500, 500}));
    EXPECT_EQ(tools::HpFit::Apply(params, report, "greedy"), 4);
    EXPECT_EQ(params.Chapters[0].Hp, (std::vector<int>{1000, 1000, 2000}));
    // 800 of damage with 100 cells: 125 cells reach 1000.
    EXPECT_EQ(params.Chapters[0].Cells, (std::vector<int>{0, 25, 0}));
    EXPECT_EQ(params.Chapters[1].Hp, (std::vector<int>{1000}));
    EXPECT_EQ(params.Chapters[1].Cells, (std::vector<int>{100}));

    // The cells reach the pool as plain cells.
    const tools::LevelSet set = tools::LevelGen::Generate(params);
    const auto cells = [](const protocol::LevelCfgEntry& row) {
        int total = 0;
        for (const std::string& e : row.GenGridCfg) total += std::stoi(e.substr(e.find('#') + 1));
        return total;
    };
    EXPECT_EQ(cells(set.Levels[1]), cells(set.Levels[0]) + 25);
}

}  // namespace
