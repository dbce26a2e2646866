#pragma once
// One daily task; LcKey is the text id of its description.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct TaskCfgEntry : EERowData {
    int TaskId = 0;
    int RewardId = 0;
    int TaskTargetCount = 0;
    std::string LcKey;
    MT_RECORD(TaskCfgEntry, TaskId, RewardId, TaskTargetCount, LcKey);
};

}  // namespace protocol
