#pragma once
// One crush as the level-end report sends it: the colours hit in order of first appearance,
// the count of each, and the total.

#include <vector>

#include "engine/core/json_record.h"

namespace game {

struct OneCrushOpRecord {
    std::vector<int> CrushColorIdArray;
    std::vector<int> CrushColorCntArray;
    int TotalCrushCnt = 0;

    MT_RECORD(OneCrushOpRecord, CrushColorIdArray, CrushColorCntArray, TotalCrushCnt);
};

}  // namespace game
