#pragma once
// A sprite in the world, drawn by every camera whose culling mask has its layer, in ascending
// SortingOrder (then farther z first, then creation order). MaskInteraction limits it to the
// inside or the outside of the sprite masks its camera sees.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/compositor.h"
#include "engine/render/sprite_slot.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

enum class SpriteDrawMode { Simple = 0, Sliced = 1 };

class SpriteRenderer : public Component, public SpriteSlot {
public:
    int SortingOrder = 0;
    int Layer = 0;
    MaskMode MaskInteraction = MaskMode::None;
    bool FlipX = false;
    bool FlipY = false;
    SpriteDrawMode DrawMode = SpriteDrawMode::Simple;
    Vector2 Size{1, 1};  // world size when sliced

    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    void SetAlpha(float a) { _color.a = a; }

    // World-space bounds of the sprite as drawn (lower-left, size).
    Rect WorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<SpriteRenderer*>& All();
    uint64_t Serial() const { return _serial; }

private:
    Color _color = Color::White();
    uint64_t _serial = 0;
};

}  // namespace engine
