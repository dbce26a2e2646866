#pragma once
// One chapter: its name text id and its levels in order.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct ChapterCfgEntry : EERowData {
    int Id = 0;
    int ChapterName = 0;
    std::vector<int> LevelIdList;
    MT_RECORD(ChapterCfgEntry, Id, ChapterName, LevelIdList);
};

}  // namespace protocol
