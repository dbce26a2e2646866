#pragma once
// A board place (row 0 at the bottom, column 0 at the left) with what was seen there when the
// point was made.

#include "engine/core/math.h"

namespace game {

struct Point {
    int RowIdx = 0;
    int ColIdx = 0;
    int ColorId = 0;
    int GridCfgId = 0;
    engine::Vector3 Position;
    bool CrushGotStarLvFlag = false;
    bool WillRealCrush = false;

    Point() = default;
    Point(int x, int y, int color, int gcId) : RowIdx(x), ColIdx(y), ColorId(color), GridCfgId(gcId) {}
};

}  // namespace game
