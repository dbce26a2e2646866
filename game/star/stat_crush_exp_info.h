#pragma once
// Colour experience gathered in a level (test play only).

namespace game {

struct StatCrushExpInfo {
    int ColorId = 0;
    int GotValue = 0;
};

}  // namespace game
