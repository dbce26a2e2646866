#pragma once
// The monsters, keyed by monster id.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/monster_cfg_entry.h"

namespace game {

using protocol::MonsterCfgEntry;

class MonsterCfg : public CfgTable<MonsterCfgEntry, &MonsterCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "MonsterCfg";
};

}  // namespace game
