#pragma once
// The hammer's target tap: the next tap on the board names the cell it removes.

#include "engine/core/math.h"

namespace game {

class StarGame;

class StarHammerHud {
public:
    void Init(StarGame* game) { _game = game; }
    // Skill handler: hammers the tapped cell, if any, and leaves skill mode in every case.
    void OnHammerTapDesk(engine::Vector2 screenPos);

private:
    StarGame* _game = nullptr;
};

}  // namespace game
