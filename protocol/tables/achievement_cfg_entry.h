/*
 * A plain table row whose fields are listed in MT_RECORD for the JSON code.
 */
#pragma once
// One achievement level; TaskId = AchievementId * 10000 + TaskLevel.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct AchievementCfgEntry : EERowData {
    // Level 3 of achievement 12 is 120003; levels from 10000 up would run into the next
    // achievement's ids.
    int TaskId = 0;
    int TaskLevel = 0;
    int AchievementId = 0;
    int RewardId = 0;
    int TaskTargetCount = 0;
    std::string LcKey;
    MT_RECORD(AchievementCfgEntry, TaskId, TaskLevel, AchievementId, RewardId, TaskTargetCount, LcKey);
};

}  // namespace protocol
