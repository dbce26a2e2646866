#pragma once
// The monster skills, keyed by skill id.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/monster_skill_cfg_entry.h"

namespace game {

using protocol::MonsterSkillCfgEntry;

class MonsterSkillCfg : public CfgTable<MonsterSkillCfgEntry, &MonsterSkillCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "MonsterSkillCfg";
};

}  // namespace game
