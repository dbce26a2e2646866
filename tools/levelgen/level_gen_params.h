#pragma once
// Design parameters of the level set: chapters, the difficulty curve and how the cell pools
// grow. Read from tools/levelgen/levels.json.

#include <map>
#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace tools {

// A count that appears from level From on and grows linearly to End at the last level.
struct RampParams {
    int From = 0;
    int Start = 0;
    int End = 0;
    MT_RECORD(RampParams, From, Start, End);
};

struct ChapterParams {
    std::string Title;
    std::vector<int> Monsters;  // the ordinary levels take these in turn
    int Boss = 0;               // the chapter's last level
    std::vector<int> Skills;    // in blocks over the ordinary levels
    int BossSkill = 0;
    // The hit points of its levels in order, fitted to their target win rates by
    // `levelgen --fit`; a level beyond the list takes the curve of HpParams.
    std::vector<int> Hp;
    // Plain cells its levels have beyond the pool's growth, in order (missing: none). A level
    // easier than the one before it gets them from the fit instead of fewer hit points, so the
    // numbers the player sees never fall within a chapter.
    std::vector<int> Cells;
    MT_RECORD(ChapterParams, Title, Monsters, Boss, Skills, BossSkill, Hp, Cells);
};

struct HpParams {
    int Base = 0;           // level 1
    double PerLevel = 0.0;  // linear growth per level
    double Curve = 1.0;     // exponent on the growth term (> 1 steepens the late game)
    double WaveLow = 1.0;   // first level of a chapter, relative to the curve
    double WaveHigh = 1.0;  // last ordinary level of a chapter
    // A boss has this many times the hit points of its chapter's strongest ordinary monster,
    // so it is always the chapter's toughest.
    double BossFactor = 1.0;
    int Round = 1;
    // Skill id (as text) -> factor on the hit points: a skill that spoils the board more (stones,
    // three-hit cells) leaves the player less damage, so its monsters get fewer hit points and
    // every level stays on the curve. Skills not listed take 1.
    std::map<std::string, double> SkillFactor;
    // Chapter c's levels take factor c - 1 on the curve (missing: 1): the player's attack grows
    // in steps, with the upgrades the chapters' awards pay for, and the curve follows it.
    std::vector<double> ChapterFactor;
    MT_RECORD(HpParams, Base, PerLevel, Curve, WaveLow, WaveHigh, BossFactor, Round, SkillFactor,
              ChapterFactor);
};

struct PoolParams {
    int SizeStart = 0;         // pool entries at level 1
    int SizeEnd = 0;           // at the last level
    int FourColourLevels = 0;  // the first levels use colours 1 to 4 only
    int ColourJitter = 0;      // percent by which one colour's share may differ
    int StarCells = 0;         // star cells in every level
    // From level StarColourFrom on, all star cells are of one colour whose plain cells have
    // this weight against about 100 of the others: a rare colour's star cells seldom touch a
    // cell of their own, so the third star asks for a plan.
    int StarColourWeight = 0;
    int StarColourFrom = 0;
    RampParams Tough2;      // 201-205
    RampParams Tough3;      // 301-305
    RampParams Random2;     // 401-405
    RampParams Random3;     // 411-415
    RampParams Untappable;  // 1301
    // How a level's damage grows with its pool: as (cells) ^ CellsGain, measured. The fit uses
    // it to choose the extra cells a level needs for the damage its hit points ask.
    double CellsGain = 1.0;
    MT_RECORD(PoolParams, SizeStart, SizeEnd, FourColourLevels, ColourJitter, StarCells, StarColourWeight,
              StarColourFrom, Tough2, Tough3, Random2, Random3, Untappable, CellsGain);
};

// The win rates the levels are fitted to, for the plain player (greedy, no props).
struct TargetParams {
    std::vector<double> FirstChapter;  // its levels in order, boss last
    // The ordinary levels of every later chapter by their place in it: harder levels followed
    // by relief.
    std::vector<double> Shape;
    double BossFirst = 0.0;  // the second chapter's boss
    double BossLast = 0.0;   // the last chapter's; the bosses between go evenly
    MT_RECORD(TargetParams, FirstChapter, Shape, BossFirst, BossLast);
};

struct LevelGenParams {
    int FirstLevelId = 10001;
    int LevelsPerChapter = 10;
    int ChapterNameBase = 20000;
    int CostHeart = 1;
    int FirstAwardBase = 100;
    // A boss's first win takes award BossFirstAwardBase + c instead (0: the chapter's own),
    // so that what only a hard level should give is given there.
    int BossFirstAwardBase = 0;
    int RepeatAwardBase = 200;
    int Seed = 1;
    std::vector<ChapterParams> Chapters;
    HpParams Hp;
    PoolParams Pool;
    TargetParams Targets;
    MT_RECORD(LevelGenParams, FirstLevelId, LevelsPerChapter, ChapterNameBase, CostHeart, FirstAwardBase,
              BossFirstAwardBase, RepeatAwardBase, Seed, Chapters, Hp, Pool, Targets);
};

}  // namespace tools
