#pragma once
// A level in play as it can be saved: the level, its crushes so far and the star levels earned.

#include <string_view>
#include <vector>

#include "engine/core/json_record.h"
#include "game/star/lv_info.h"
#include "game/star/one_crush_op_record.h"

namespace game {

struct StarLvStorage {
    static constexpr std::string_view S_TypeName = "StarLvStorage";

    LvInfo SavedLvInfo;
    std::vector<OneCrushOpRecord> OpedStepRecordList;
    int GotStarLvNum = 0;

    MT_RECORD(StarLvStorage, SavedLvInfo, OpedStepRecordList, GotStarLvNum);
};

}  // namespace game
