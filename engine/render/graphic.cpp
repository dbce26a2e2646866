/*
 * Gives interface elements their rect transform, their default hit test and the quads they draw.
 * MakeQuad turns a texel region and a local rectangle into a DrawQuad for the compositor.
 */
#include "engine/render/graphic.h"

#include <memory>

#include "engine/render/canvas.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

const Texture* WhiteTexture() {
    static const std::unique_ptr<Texture> tex = [] {
        auto t = std::make_unique<Texture>(4, 4);
        std::fill(t->Pixels.begin(), t->Pixels.end(), 0xFFFFFFFFu);
        // Lets the compositor shade a single colour instead of reading texels one by one.
        t->Solid = true;
        return t;
    }();
    return tex.get();
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) GetGameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::GetCanvas() const { return GetComponentInParent<Canvas>(); }

bool Graphic::HitTest(Vector2 screen, const WorldToFrame& map) const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return false;
    // The element's own z is used, as a screen point has no depth.
    Vector3 world = map.ToWorld(screen, GetTransform()->Position().z);
    return rt->ContainsWorldPoint(world);
}

DrawQuad Graphic::MakeQuad(const DrawContext& ctx, const Matrix3x4& m, const Texture* tex, float u0, float v0,
                           float u1, float v1, float x0, float y0, float x1, float y1) {
    DrawQuad q;
    q.Tex = tex;
    q.U0 = u0;
    q.V0 = v0;
    q.U1 = u1;
    q.V1 = v1;
    float w = u1 - u0, h = v1 - v0;
    // Local units per texel: 4 texels over a width of 100 give 25. An empty region gets 0 instead
    // of a division by zero.
    float a = w > 0 ? (x1 - x0) / w : 0, b = h > 0 ? (y1 - y0) / h : 0;
    q.ToFrame = ctx.Map.Compose(m, x0, y1, a, b);
    return q;
}

}  // namespace engine
