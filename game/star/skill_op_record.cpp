/*
 * Counts uses per prop id; a new id starts at 0, so its first use gives 1.
 */
#include "game/star/skill_op_record.h"

namespace game {

void SkillOpRecord::RecordUse(int propId) {
    if (!UseCntDic.has_value()) UseCntDic.emplace();
    ++(*UseCntDic)[propId];
}

}  // namespace game
