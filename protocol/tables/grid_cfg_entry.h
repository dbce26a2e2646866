#pragma once
// One cell form: colour, hit points, the forms it takes when hit and its discolor choices.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct GridCfgEntry : EERowData {
    int Id = 0;
    int Color = 0;
    int Hp = 0;
    std::vector<std::string> Next;
    int AddStarCnt = 0;
    std::vector<int> Discolor;
    MT_RECORD(GridCfgEntry, Id, Color, Hp, Next, AddStarCnt, Discolor);
};

}  // namespace protocol
