#pragma once
// Fits each level's hit points to its target win rate from the level bot's measured damage:
// a player wins when the damage of a play reaches the monster's hit points, so the hit points
// for a win rate p are the damage that a share p of the measured plays reached. The monster's
// skill fires by its share of hit points, so a fit moves the damage it was made from: fit,
// play again and fit again, a few rounds.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "tools/levelgen/level_gen_params.h"

namespace tools {

// What the fit reads of one level in the bot's JSON report.
struct MeasuredLevel {
    int LevelId = 0;
    std::string Policy;
    double Damage = 0;
    double DamageSd = 0;
    std::vector<long long> Damages;  // every play's damage, in rising order
    MT_RECORD(MeasuredLevel, LevelId, Policy, Damage, DamageSd, Damages);
};

struct MeasuredReport {
    std::vector<MeasuredLevel> Levels;
    MT_RECORD(MeasuredReport, Levels);
};

class HpFit {
public:
    // The win rate the design wants of the level at index (0 for the first level).
    static double TargetWinRate(const LevelGenParams& params, int levelIndex);
    // The damage a share p of the plays reached (linear between neighbouring plays).
    static double DamageReachedBy(const std::vector<long long>& risingDamages, double p);
    // Sets every measured level's fitted hit points (policy's rows only; rows of one level from
    // several seed bases count together); the levels the report does not hold keep theirs.
    // Hit points never fall within a chapter nor from one chapter to the same place of the next:
    // where the target asks for less, the level gets extra plain cells (CellsGain says how many
    // the damage needs) and the hit points of the floor. Returns how many levels were fitted.
    static int Apply(LevelGenParams& params, const MeasuredReport& report, const std::string& policy);
    // The parameters as the design file holds them: one chapter a line.
    static std::string ParamsText(const LevelGenParams& params);
};

}  // namespace tools
