#pragma once
// What one crush did: damage to the monster, score, colour experience and the bomb it left.

#include <string>

#include "game/star/grid_info.h"

namespace game {

struct OneCrushOpResult {
    int HurtMonsterHpValue = 0;
    int GotColorExp = 0;
    int GotScore = 0;
    // nullptr when the crush generated no bomb.
    GridInfoPtr GenedBombGridInfo;

    // "Hurt:250 Score:50 Exp:0 GenedBomb:False"
    std::string ToString() const;
};

}  // namespace game
