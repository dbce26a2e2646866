#pragma once
// One line of a text table: its id (decimal digits) and the text shown for it.

#include <string>

#include "engine/core/json_record.h"

namespace localize {

struct TextEntry {
    std::string Id;
    std::string Value;
    MT_RECORD(TextEntry, Id, Value);
};

}  // namespace localize
