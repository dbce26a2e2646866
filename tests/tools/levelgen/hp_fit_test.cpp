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

}  // namespace
