#pragma once
// The monster of a level: hit points, and when and how it uses its skills.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "game/star/monster_skill.h"

namespace game {

struct MonsterInfo {
    int CfgId = 0;
    std::string CfgName;
    int CfgSkillId = 0;
    int CfgHp = 0;
    int CurHp = 0;
    // The skill is used only while CurHp / CfgHp <= CfgSkillRequireHp / 10000.
    int CfgSkillRequireHp = 0;
    int CfgSkillColdTime = 0;
    int CurSkillColdTime = 0;
    std::vector<MonsterSkill> CfgSkillArray;

    MT_RECORD(MonsterInfo, CfgId, CfgName, CfgSkillId, CfgHp, CurHp, CfgSkillRequireHp, CfgSkillColdTime,
              CurSkillColdTime, CfgSkillArray);
};

}  // namespace game
