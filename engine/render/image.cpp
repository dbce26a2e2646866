/*
 * Turns an image component into textured quads: one for a simple or filled image, up to nine for a
 * sliced one. Draw() leaves early when nothing would show, picks the texel region and the local
 * rectangle, then cuts both to suit the image type. Its emit helper adds colour, alpha and grey to
 * each piece and hands it to the context's target.
 */
#include "engine/render/image.h"

#include <algorithm>

#include "engine/render/rect_mask_2d.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    // A 64 by 32 sprite with 200 pixels per unit gives a size of 32 by 16; without a sprite the
    // size stays as it is.
    if (rt && _sprite)
        rt->SetSizeDelta(
            {_sprite->W * 100.0f / _sprite->PixelsPerUnit, _sprite->H * 100.0f / _sprite->PixelsPerUnit});
}

void Image::Draw(const DrawContext& ctx) {
    if (Mask* m = GetComponent<Mask>(); m && m->Enabled() && !m->ShowMaskGraphic) return;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    float alpha = _color.a * ctx.Alpha;
    if (alpha <= 0.001f) return;
    Rect r = rt->GetRect();
    if (r.width <= 0 || r.height <= 0) return;
    const Matrix3x4& m = GetTransform()->LocalToWorldMatrix();

    const Texture* tex = WhiteTexture();
    float u0 = 0, v0 = 0, u1 = 4, v1 = 4;
    SpriteBorder border;
    float texelToUnit = 1.0f;
    if (_sprite && _sprite->Tex) {
        tex = _sprite->Tex.get();
        u0 = _sprite->X;
        v0 = _sprite->Y;
        u1 = _sprite->X + _sprite->W;
        v1 = _sprite->Y + _sprite->H;
        border = _sprite->Border;
        texelToUnit = 100.0f / _sprite->PixelsPerUnit;
    }
    float x0 = r.x, y0 = r.y, x1 = r.XMax(), y1 = r.YMax();
    // Fits the sprite inside the rect, centred: a square sprite in a 200 by 100 rect is drawn 100
    // by 100, inset 50 on the left and right.
    if (PreserveAspect && Type != ImageType::Sliced && (u1 - u0) > 0 && (v1 - v0) > 0) {
        float aspect = (u1 - u0) / (v1 - v0);
        float w = r.width, h = r.height;
        if (w / h > aspect)
            w = h * aspect;
        else
            h = w / aspect;
        float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        x0 = cx - w * 0.5f;
        x1 = cx + w * 0.5f;
        y0 = cy - h * 0.5f;
        y1 = cy + h * 0.5f;
    }

    auto emit = [&](float su0, float sv0, float su1, float sv1, float lx0, float ly0, float lx1, float ly1,
                    bool radial) {
        // Drops pieces with no area, such as the left column of a sliced sprite whose left border
        // is 0.
        if (su1 <= su0 || sv1 <= sv0 || lx1 <= lx0 || ly1 <= ly0) return;
        DrawQuad q = MakeQuad(ctx, m, tex, su0, sv0, su1, sv1, lx0, ly0, lx1, ly1);
        q.R = _color.r;
        q.G = _color.g;
        q.B = _color.b;
        q.A = alpha;
        q.Grey = GrayAmount;
        if (radial) {
            q.Radial = true;
            q.RadialAmount = FillAmount;
        }
        ctx.Target->Draw(q);
    };

    if (Type == ImageType::Sliced && border.Any()) {
        float bl = border.Left * texelToUnit, br = border.Right * texelToUnit;
        float bb = border.Bottom * texelToUnit, bt = border.Top * texelToUnit;
        // Borders shrink together when the rect is smaller than both of them.
        float sx = std::min(1.0f, (x1 - x0) / std::max(bl + br, 1e-4f));
        float sy = std::min(1.0f, (y1 - y0) / std::max(bb + bt, 1e-4f));
        // With left and right borders of 30 in a rect 40 wide, the scale is 2/3 and each becomes
        // 20, leaving no middle. The 1e-4 floor avoids a division by zero when an axis has no
        // borders.
        bl *= sx;
        br *= sx;
        bb *= sy;
        bt *= sy;
        float lx[4] = {x0, x0 + bl, x1 - br, x1};
        float ly[4] = {y1, y1 - bt, y0 + bb, y0};  // top to bottom, as texel rows run
        // Texel cuts keep the full border sizes, so a shrunken corner is squeezed and not cropped.
        float tu[4] = {u0, u0 + border.Left, u1 - border.Right, u1};
        float tv[4] = {v0, v0 + border.Top, v1 - border.Bottom, v1};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                emit(tu[col], tv[row], tu[col + 1], tv[row + 1], lx[col], ly[row + 1], lx[col + 1], ly[row],
                     false);
        return;
    }
    if (Type == ImageType::Filled) {
        float f = math::Clamp01(FillAmount);
        if (f <= 0) return;
        if (Method == FillMethod::Horizontal) {
            float tw = (u1 - u0) * f, lw = (x1 - x0) * f;
            if (FillOrigin == 1)
                emit(u1 - tw, v0, u1, v1, x1 - lw, y0, x1, y1, false);
            else
                emit(u0, v0, u0 + tw, v1, x0, y0, x0 + lw, y1, false);
        } else if (Method == FillMethod::Vertical) {
            // Texel rows run down while local y runs up, so filling from the top keeps the first
            // rows and from the bottom the last.
            float th = (v1 - v0) * f, lh = (y1 - y0) * f;
            if (FillOrigin == 1)
                emit(u0, v0, u1, v0 + th, x0, y1 - lh, x1, y1, false);
            else
                emit(u0, v1 - th, u1, v1, x0, y0, x1, y0 + lh, false);
        } else {
            emit(u0, v0, u1, v1, x0, y0, x1, y1, f < 1.0f);
        }
        return;
    }
    // Simple images end here, and so do sliced ones without a border.
    emit(u0, v0, u1, v1, x0, y0, x1, y1, false);
}

}  // namespace engine
