#pragma once
// A table of rows. The spreadsheet names travel with the data; nothing in the game reads them.

#include <string>

#include "game/cfg/cfg_res_obj.h"
#include "protocol/tables/ee_row_data.h"

namespace game {

using protocol::EERowData;

class EERowDataCollection : public CfgResObj {
public:
    std::string ExcelFileName;
    std::string ExcelSheetName;
    std::string KeyFieldName;

    // Appends a row; false (and an error line) when the row is of another table's class.
    virtual bool AddEntry(const EERowData& data) = 0;
    virtual int GetEntryCount() const = 0;
};

}  // namespace game
