#pragma once
// One skill a monster may choose: how likely, how many cells, and what they become.

#include "engine/core/json_record.h"

namespace game {

struct MonsterSkill {
    int Weight = 0;
    int TargetCnt = 0;
    int SkillResultGridId = 0;

    MT_RECORD(MonsterSkill, Weight, TargetCnt, SkillResultGridId);
};

}  // namespace game
