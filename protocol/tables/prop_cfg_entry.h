#pragma once
// One prop: its coin price when bought in a level.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct PropCfgEntry : EERowData {
    int Id = 0;
    int Name = 0;
    int CoinPrice = 0;
    int InitNum = 0;
    MT_RECORD(PropCfgEntry, Id, Name, CoinPrice, InitNum);
};

}  // namespace protocol
