#pragma once
// An item count, cost or grant: which prop and how many.

#include "engine/core/json_record.h"

namespace game {

struct PropItem {
    int PropId = 0;
    int Num = 0;
    MT_RECORD(PropItem, PropId, Num);
};

}  // namespace game
