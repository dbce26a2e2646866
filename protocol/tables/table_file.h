#pragma once
// The file layout of one table: the spreadsheet it came from and its rows in order.
// Reading a packaged or override table file is engine::json::FromJson into a TableFile<Row>.

#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace protocol {

template <class Row>
struct TableFile {
    std::string ExcelFileName;
    std::string ExcelSheetName;
    std::string KeyFieldName;
    std::vector<Row> _entryList;
    MT_RECORD(TableFile, ExcelFileName, ExcelSheetName, KeyFieldName, _entryList);
};

}  // namespace protocol
