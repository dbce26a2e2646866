#pragma once
// The work the bot hands to its worker processes and what comes back, one JSON line each.

#include <array>
#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace tools {

struct BotJob {
    int Index = 0;
    int LevelId = 0;
    std::string Policy;
    std::uint32_t Seed = 1;
    std::vector<int> Attack;  // colours 1 to 5
    int Hammer = 0;
    int Switch = 0;
    int Discolor = 0;
    bool Skills = true;
    int Bonus = 0;  // the revive bonus the level is made with (its buffer type)
    // The progression's economy when it made the job (it runs in the worker): days played,
    // plays after which the next upgrade waited for coins, for materials, coins and hammers held.
    std::vector<long long> Economy;
    MT_RECORD(BotJob, Index, LevelId, Policy, Seed, Attack, Hammer, Switch, Discolor, Skills, Bonus, Economy);
};

struct BotJobResult {
    int Index = 0;
    bool Ok = false;
    bool Won = false;
    int Taps = 0;
    int PropsUsed = 0;
    int FirstKillTap = 0;
    int Stars = 0;
    int Score = 0;
    long long Damage = 0;
    long long Cells = 0;
    int Bombs = 0;
    std::vector<long long> ColourExp;
    std::vector<int> Attack;         // what the job was played with
    std::vector<long long> Economy;  // and the job's economy figures
    std::string Error;
    MT_RECORD(BotJobResult, Index, Ok, Won, Taps, PropsUsed, FirstKillTap, Stars, Score, Damage, Cells, Bombs,
              ColourExp, Attack, Economy, Error);
};

}  // namespace tools
