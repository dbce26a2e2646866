#pragma once
// Stretches a background sprite to cover the camera's whole view: cut at the sides on tall
// screens, at top and bottom on wide ones. Runs once, one frame after the object starts, so
// the camera has been adapted first.

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace ui {

class FullScreenSprite : public engine::Component {
public:
    float DesignWidth = 750.0f;
    float DesignHeight = 1334.0f;
    engine::Ref<engine::Camera> Cam2D;  // empty: the main camera
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;

    void Start() override;
    void Update() override;
    // Scales and places the object now.
    void Fit();
    // The factor for a view of that size (world units) and a sprite of that size.
    float FactorFor(engine::Vector2 view, engine::Vector2 size, float aspect) const;

private:
    int _framesToWait = -1;
};

}  // namespace ui
