#pragma once
// One award: the props it grants ("propId#count" texts).

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct AwardCfgEntry : EERowData {
    int Id = 0;
    std::vector<std::string> PropList;
    MT_RECORD(AwardCfgEntry, Id, PropList);
};

}  // namespace protocol
