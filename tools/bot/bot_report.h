#pragma once
// The bot's figures per level and policy over the runs: win rate, moves, stars, score, and the
// attack it played with; written as a table and as JSON.

#include <string>
#include <vector>

#include "engine/core/json_record.h"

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
    MT_RECORD(BotLevelFigures, LevelId, LevelNumber, Policy, Runs, Wins, Failed, WinRate, Taps, PropsUsed,
              Stars, Score, Damage, DamageSd, MonsterHp, Attack);
};

struct BotReportFile {
    int RunsPerLevel = 0;
    std::string AttackMode;
    bool Props = true;
    std::vector<BotLevelFigures> Levels;
    MT_RECORD(BotReportFile, RunsPerLevel, AttackMode, Props, Levels);
};

class BotReport {
public:
    static std::string Table(const std::vector<BotLevelFigures>& rows);
    // Written through a temporary file; false when it cannot be.
    static bool WriteJson(const std::string& path, const BotReportFile& report);
};

}  // namespace tools
