#pragma once
#include <string>
#include <vector>

#include "engine/render/sprite_slot.h"
#include "engine/scene/component.h"

namespace engine {

// Shapes the stencil for the sprites of its camera that interact with masks. Several masks
// add up; nothing of the mask itself is drawn.
class SpriteMask : public Component, public SpriteSlot {
public:
    float AlphaCutoff = 0.2f;
    int Layer = 0;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<SpriteMask*>& All();
};

}  // namespace engine
