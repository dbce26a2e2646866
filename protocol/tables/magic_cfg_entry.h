/*
 * Row data only, with no behaviour; Level and the UpOut entries stay text here, so a reader has to
 * convert them.
 */
#pragma once
// One experience level of a colour.

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct MagicCfgEntry : EERowData {
    int Id = 0;
    std::string Level;
    int ColorId = 0;
    int Exp = 0;
    int ExpAcc = 0;
    std::vector<std::string> UpOut;
    MT_RECORD(MagicCfgEntry, Id, Level, ColorId, Exp, ExpAcc, UpOut);
};

}  // namespace protocol
