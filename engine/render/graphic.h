#pragma once
// Base of every interface element that draws (images, texts): a colour, whether it catches the
// pointer, and the placement from its rect transform.

#include "engine/core/math.h"
#include "engine/render/draw_context.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    bool RaycastTarget = true;

    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    void SetAlpha(float a) { _color.a = a; }

    RectTransform* GetRectTransform() const;
    // The canvas this element draws in (nearest canvas above, itself included), or nullptr.
    Canvas* GetCanvas() const;

    virtual void Draw(const DrawContext& ctx) { (void)ctx; }
    // Whether a screen point falls on the element; rect by default.
    virtual bool HitTest(Vector2 screen, const WorldToFrame& map) const;

    void Awake() override;

protected:
    // A quad of the texel region [u0,u1]x[v0,v1] over local [x0,x1]x[y0,y1].
    static DrawQuad MakeQuad(const DrawContext& ctx, const Matrix3x4& m, const Texture* tex, float u0,
                             float v0, float u1, float v1, float x0, float y0, float x1, float y1);
    Color _color = Color::White();
};

// A texture of one opaque white texel: what untextured images are drawn with.
const Texture* WhiteTexture();

}  // namespace engine
