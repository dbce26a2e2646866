#pragma once
// Which crushed-group sizes (inclusive range of two) leave which bomb.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct GenBombCfgEntry : EERowData {
    int Id = 0;
    std::vector<int> TriggerRang;
    int GenId = 0;
    MT_RECORD(GenBombCfgEntry, Id, TriggerRang, GenId);
};

}  // namespace protocol
