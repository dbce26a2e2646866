#pragma once
// One day of the sign-in calendar.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct SignInCfgEntry : EERowData {
    int Day = 0;
    int RewardId = 0;
    int RewardType = 0;
    MT_RECORD(SignInCfgEntry, Day, RewardId, RewardType);
};

}  // namespace protocol
