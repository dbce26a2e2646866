#pragma once
// One monster: display name and figure key.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct MonsterCfgEntry : EERowData {
    int Id = 0;
    std::string Name;
    std::string Skin;
    MT_RECORD(MonsterCfgEntry, Id, Name, Skin);
};

}  // namespace protocol
