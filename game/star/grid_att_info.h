#pragma once
// The attack per hit of one cell colour in the level in play.

namespace game {

struct GridAttInfo {
    int ColorId = 0;
    int AttValue = 0;
};

}  // namespace game
