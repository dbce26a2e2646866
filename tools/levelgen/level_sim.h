#pragma once
// A quick stand-in for play, used to tune the difficulty curve: a player who always taps the
// move that does the most damage now, against the level's monster and its skill. It follows
// the game's rules for hits, form changes, bombs, falling, closing columns and the bench.

#include <cstdint>
#include <map>
#include <vector>

#include "protocol/tables/gen_bomb_cfg_entry.h"
#include "protocol/tables/grid_cfg_entry.h"
#include "protocol/tables/level_cfg_entry.h"
#include "protocol/tables/monster_skill_cfg_entry.h"

namespace tools {

struct SimTables {
    std::map<int, protocol::GridCfgEntry> Grids;
    std::map<int, protocol::MonsterSkillCfgEntry> Skills;
    std::vector<protocol::GenBombCfgEntry> Bombs;
};

struct SimResult {
    bool Won = false;
    long long Damage = 0;  // total damage dealt, also after the monster died
    int Taps = 0;
    int Stars = 0;
};

class LevelSim {
public:
    // One play of the level with the same attack for every colour.
    static SimResult Play(const SimTables& tables, const protocol::LevelCfgEntry& level, int attack,
                          std::uint64_t seed);
};

}  // namespace tools
