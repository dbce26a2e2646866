#pragma once
// A named global number, kept as text.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct GlobalCfgEntry : EERowData {
    std::string Name;
    std::vector<std::string> Value;
    MT_RECORD(GlobalCfgEntry, Name, Value);
};

}  // namespace protocol
