#pragma once
// One colour's growth after a won level, as the win window shows it.

#include <vector>

#include "game/cfg/prop_item.h"

namespace game {

struct MagicLvUpInfo {
    int ColorId = 0;
    int OriAddValue = 0;
    // The rewards of the levels gained.
    std::vector<PropItem> AllUpSteps;
    int StartLevel = 0;
    int FinalLevel = 0;
    // Progress within the final level, 0 to 1.
    float FinalUpProgress = 0.0f;
};

}  // namespace game
