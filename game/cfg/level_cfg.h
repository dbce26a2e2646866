#pragma once
// The levels, keyed by level id (10000 + level number).

#include "game/cfg/cfg_table.h"
#include "protocol/tables/level_cfg_entry.h"

namespace game {

using protocol::LevelCfgEntry;

class LevelCfg : public CfgTable<LevelCfgEntry, &LevelCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "LevelCfg";
};

}  // namespace game
