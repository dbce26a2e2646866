#pragma once
// The bot's figures per level and policy over the runs: win rate, moves, stars, score, when
// the monster fell and by how much it was overkilled, and the attack it played with; summed
// per chapter; written as tables and as JSON.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "tools/bot/bot_job.h"

namespace tools {

struct BotLevelFigures {
    int LevelId = 0;
    int LevelNumber = 0;  // 1 for the first level of the table
    std::string Policy;
    int Runs = 0;
    int Wins = 0;
    int Failed = 0;  // runs that could not be played
    double WinRate = 0;
    double Taps = 0;
    double PropsUsed = 0;
    double Stars = 0;  // of at most 3 a level counts
    double Score = 0;
    double Damage = 0;    // mean of all crushes, a level's reach against its monster
    double DamageSd = 0;  // its spread over the runs
    int MonsterHp = 0;
    std::vector<int> Attack;
    // Over the won runs: the move after which the monster was dead, and the damage beyond its
    // hit points as a share of them (0.4: 40 % more than needed).
    double FirstKillTap = 0;
    double Overkill = 0;
    // Won runs by the star levels they earned, 0 to 3.
    std::vector<int> WinsByStars = std::vector<int>(4, 0);
    // Every run's damage in rising order: the hit points a share p of the runs reach, for a
    // fit to a wanted win rate.
    std::vector<long long> Damages;
    MT_RECORD(BotLevelFigures, LevelId, LevelNumber, Policy, Runs, Wins, Failed, WinRate, Taps, PropsUsed,
              Stars, Score, Damage, DamageSd, MonsterHp, Attack, FirstKillTap, Overkill, WinsByStars,
              Damages);

    // The share of won runs that took three stars.
    double ThreeStarShare() const { return Wins > 0 ? static_cast<double>(WinsByStars[3]) / Wins : 0.0; }
};

// One chapter for one policy: what a player loses on the way through it.
struct BotChapterFigures {
    int Chapter = 0;  // 1 for levels 1 to 10
    std::string Policy;
    double WinRate = 0;         // mean over its levels
    double ExpectedLosses = 0;  // plays lost before each level is won once, summed: sum (1 - p) / p
    double ThreeStarShare = 0;  // of all its won runs
    MT_RECORD(BotChapterFigures, Chapter, Policy, WinRate, ExpectedLosses, ThreeStarShare);
};

struct BotReportFile {
    int RunsPerLevel = 0;
    std::string AttackMode;
    bool Props = true;
    bool Skills = true;
    int Bonus = 0;  // the revive bonus every play was made with (0: none)
    unsigned Seed = 1;
    int Bases = 1;  // seed bases from Seed on, each with its own progression
    std::vector<BotLevelFigures> Levels;
    std::vector<BotChapterFigures> Chapters;
    MT_RECORD(BotReportFile, RunsPerLevel, AttackMode, Props, Skills, Bonus, Seed, Bases, Levels, Chapters);
};

class BotReport {
public:
    // A level whose player never wins counts this many losses (the sum would be infinite).
    static constexpr double S_LossesOfALostLevel = 100.0;

    // Adds one played run to its level's row; Finish turns the sums into means.
    static void Add(BotLevelFigures& row, const BotJobResult& run);
    static void Finish(BotLevelFigures& row);
    // The chapters of levelsPerChapter levels each, per policy, from finished rows.
    static std::vector<BotChapterFigures> Chapters(const std::vector<BotLevelFigures>& rows,
                                                   int levelsPerChapter);

    static std::string Table(const std::vector<BotLevelFigures>& rows);
    static std::string ChapterTable(const std::vector<BotChapterFigures>& chapters);
    // Written through a temporary file; false when it cannot be.
    static bool WriteJson(const std::string& path, const BotReportFile& report);
};

}  // namespace tools
