/*
 * Works out the world rectangle a sprite covers, and keeps the renderer in the shared enabled list
 * from OnEnable to OnDisable, which is the list All returns.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/render/enabled_list.h"
#include "engine/scene/transform.h"

namespace engine {

Rect SpriteRenderer::WorldBounds() const {
    if (!_sprite) return {};
    float w = DrawMode == SpriteDrawMode::Sliced ? Size.x : _sprite->WorldWidth();
    float h = DrawMode == SpriteDrawMode::Sliced ? Size.y : _sprite->WorldHeight();
    const Transform* t = GetTransform();
    // Corners are offsets from the pivot: with PivotX 0.5 and width 2, x runs from -1 to 1.
    Vector3 c[4] = {{-_sprite->PivotX * w, -_sprite->PivotY * h, 0},
                    {(1 - _sprite->PivotX) * w, -_sprite->PivotY * h, 0},
                    {-_sprite->PivotX * w, (1 - _sprite->PivotY) * h, 0},
                    {(1 - _sprite->PivotX) * w, (1 - _sprite->PivotY) * h, 0}};
    // Rotation can make any corner the outermost, so all four count; the first one replaces these
    // inverted limits.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto& p : c) {
        Vector3 wp = t->TransformPoint(p);
        minX = std::min(minX, wp.x);
        minY = std::min(minY, wp.y);
        maxX = std::max(maxX, wp.x);
        maxY = std::max(maxY, wp.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void SpriteRenderer::OnEnable() { _serial = EnabledList<SpriteRenderer>::Add(this); }

void SpriteRenderer::OnDisable() { EnabledList<SpriteRenderer>::Remove(this); }

const std::vector<SpriteRenderer*>& SpriteRenderer::All() { return EnabledList<SpriteRenderer>::All(); }

}  // namespace engine
