/*
 * Turns a text component into one textured quad. MakeStyle gathers the component's fields and the
 * enabled effects on the same object into a TextStyle, in pixels for a given scale. Draw has the
 * rasterizer render that style, then divides the image sizes by the same scale to get back to
 * canvas units. The preferred sizes use scale 1, so measured pixels equal canvas units.
 */
#include "engine/render/text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

TextStyle Text::MakeStyle(float pixelScale, float rectWidth) const {
    TextStyle st;
    st.Size = std::max(1.0f, FontSize * pixelScale);
    st.Bold = Style == FontStyle::Bold || Style == FontStyle::BoldAndItalic;
    st.Italic = Style == FontStyle::Italic || Style == FontStyle::BoldAndItalic;
    st.R = _color.r;
    st.G = _color.g;
    st.B = _color.b;
    st.A = 1.0f;  // alpha is applied when drawing, so fades do not lay the text out again
    // The anchors run row by row, three to a row: MiddleRight is 5, so the column is 5 % 3 = 2,
    // right.
    int col = static_cast<int>(Alignment) % 3;
    st.Align = col == 0 ? TextAlignH::Left : col == 1 ? TextAlignH::Center : TextAlignH::Right;
    st.RichText = SupportRichText;
    st.LineSpacing = LineSpacing;
    // A zero width, as PreferredWidth passes, leaves the text unwrapped, and so does 8192 pixels
    // or more.
    float wrap = rectWidth * pixelScale;
    if (HorizontalOverflow == HorizontalWrapMode::Wrap && wrap > 0 && wrap < 8192)
        st.WrapWidth = std::max(1, static_cast<int>(std::floor(wrap + 0.5f)));
    if (TextGradient* g = GetComponent<TextGradient>(); g && g->Enabled()) {
        st.Gradient = true;
        st.TopR = g->Top.r;
        st.TopG = g->Top.g;
        st.TopB = g->Top.b;
        st.BottomR = g->Bottom.r;
        st.BottomG = g->Bottom.g;
        st.BottomB = g->Bottom.b;
    }
    if (Outline* o = GetComponent<Outline>(); o && o->Enabled() && o->EffectDistance > 0) {
        st.OutlineWidth = o->EffectDistance * pixelScale;
        st.OutlineR = o->EffectColor.r;
        st.OutlineG = o->EffectColor.g;
        st.OutlineB = o->EffectColor.b;
        st.OutlineA = o->EffectColor.a;
    }
    return st;
}

float Text::PreferredWidth() {
    int w = 0, h = 0;
    TextRasterizer::Instance().Measure(_text, MakeStyle(1.0f, 0), w, h);
    return static_cast<float>(w);
}

float Text::PreferredHeight() {
    RectTransform* rt = GetRectTransform();
    int w = 0, h = 0;
    TextRasterizer::Instance().Measure(_text, MakeStyle(1.0f, rt ? rt->GetRect().width : 0), w, h);
    return static_cast<float>(h);
}

void Text::Draw(const DrawContext& ctx) {
    if (_text.empty()) return;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    float alpha = _color.a * ctx.Alpha;
    if (alpha <= 0.001f) return;
    Rect r = rt->GetRect();
    // At scale 2 a FontSize of 28 is laid out at 56 pixels, and dividing by ps brings it back to
    // 28 units. A scale that is not finite counts as 1.
    float ps = std::isfinite(ctx.CanvasScale) ? std::clamp(ctx.CanvasScale, 0.05f, 20.0f) : 1.0f;
    TextImage img = TextRasterizer::Instance().Render(_text, MakeStyle(ps, r.width));
    if (!img.Tex) return;
    // The laid-out box in canvas units, placed in the rect by the alignment.
    float bw = img.Width / ps, bh = img.Height / ps;
    int col = static_cast<int>(Alignment) % 3, row = static_cast<int>(Alignment) / 3;
    float bx = col == 0 ? r.x : col == 1 ? r.x + (r.width - bw) * 0.5f : r.XMax() - bw;
    float by = row == 0 ? r.YMax() - bh : row == 1 ? r.y + (r.height - bh) * 0.5f : r.y;
    float pad = img.Pad / ps;
    // Y points up, so the image's top edge lies pad above the box's; the opposite corner comes
    // from the texture size, which includes the padding on both sides.
    float x0 = bx - pad, y1 = by + bh + pad;
    float x1 = x0 + img.Tex->Width / ps, y0 = y1 - img.Tex->Height / ps;
    const Matrix3x4& m = GetTransform()->LocalToWorldMatrix();
    DrawQuad q = MakeQuad(ctx, m, img.Tex.get(), 0, 0, static_cast<float>(img.Tex->Width),
                          static_cast<float>(img.Tex->Height), x0, y0, x1, y1);
    q.A = alpha;
    ctx.Target->Draw(q, img.Tex);  // the cache may drop the image before a deferred draw runs
}

}  // namespace engine
