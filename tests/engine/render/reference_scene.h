#pragma once
// The reference scenes the golden images, the frame benchmark and the screenshots in docs/ are
// made of: a level screen (background, a 10 x 10 board of 100 tile sprites under a mask, a
// monster, and a full-screen HUD window of about 40 elements and texts) and a win popup on the
// window camera above it.

#include <vector>

#include "engine/scene/game_object.h"

namespace engine::testing {

struct ReferenceScene {
    GameObject* Root = nullptr;
    GameObject* LevelCamera = nullptr;
    GameObject* WindowCamera = nullptr;
    GameObject* Board = nullptr;
    GameObject* Hud = nullptr;
    GameObject* Popup = nullptr;
    std::vector<GameObject*> Tiles;     // 100, row by row from the bottom
    std::vector<GameObject*> Animated;  // what the stand-in tweens move
    int HudElements = 0;
};

// Builds the level screen in the current scene; with popup, the win popup over it.
ReferenceScene BuildReferenceScene(bool popup);

// Stand-in for running tweens: moves and pulses the animated objects to time t (seconds).
void AnimateReferenceScene(ReferenceScene& scene, float t);

}  // namespace engine::testing
