#pragma once
// One attack level of a colour: its cost to reach and its value.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct AttCfgEntry : EERowData {
    int Id = 0;
    std::string Level;
    int ColorId = 0;
    std::vector<std::string> UpNeed;
    int AttValue = 0;
    std::vector<std::string> UpOut;
    MT_RECORD(AttCfgEntry, Id, Level, ColorId, UpNeed, AttValue, UpOut);
};

}  // namespace protocol
