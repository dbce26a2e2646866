#pragma once
// One star box: the stars it needs and what it grants.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct TreasureCfgEntry : EERowData {
    int Id = 0;
    int Star_Total_Prop = 0;
    std::vector<std::string> Star_Total_Award;
    MT_RECORD(TreasureCfgEntry, Id, Star_Total_Prop, Star_Total_Award);
};

}  // namespace protocol
