/*
 * Draws a frame back to front into a Compositor. Root canvases are laid out first; then each
 * camera writes its masks and draws one sorted list that mixes sprites with the canvases whose
 * event camera it is; overlay canvases come last, over everything. Sprites become textured quads
 * through SpriteQuad or the nine-slice loop, while DrawCanvas walks a canvas and lets its graphics
 * draw themselves with a shared DrawContext. A camera's masks must be written before its sprites,
 * which are drawn against them. Both paths add to _stats, which Render resets at its start.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

// Alpha is forced to 1, so a background colour's own alpha has no effect.
uint32_t PackOpaque(Color c) { return PackPremultiplied(c.r, c.g, c.b, 1.0f); }

// A sprite's texel region over its local quad (pivot at the origin, world units).
DrawQuad SpriteQuad(const Sprite& s, const Matrix3x4& m, const WorldToFrame& map, bool flipX, bool flipY,
                    float w, float h) {
    DrawQuad q;
    q.Tex = s.Tex.get();
    q.U0 = s.X;
    q.V0 = s.Y;
    q.U1 = s.X + s.W;
    q.V1 = s.Y + s.H;
    // The pivot is a fraction of the size: with w 2 and PivotX 0.25 the quad runs from -0.5 to
    // 1.5.
    float x0 = -s.PivotX * w, x1 = x0 + w;
    float y0 = -s.PivotY * h, y1 = y0 + h;
    // Local units per texel: a sprite 100 texels wide drawn 1 unit wide gives 0.01.
    float a = w / s.W, b = h / s.H;
    // Texel rows run downwards while local y runs upwards, so an unflipped quad starts at its top
    // edge y1. A flip starts at the opposite edge and negates the step, which mirrors the picture
    // inside the same box.
    float sx = flipX ? x1 : x0, sy = flipY ? y0 : y1;
    q.ToFrame = map.Compose(m, sx, sy, flipX ? -a : a, flipY ? -b : b);
    return q;
}

// One entry of a camera's draw list. Exactly one of Sprite and Cv is set, and the draw loop tells
// the two apart by Cv.
struct Item {
    int Order = 0;
    float Z = 0;
    uint64_t Serial = 0;
    SpriteRenderer* Sprite = nullptr;
    Canvas* Cv = nullptr;
};

}  // namespace

// Resets the counters, so Stats describes the latest frame alone.
void SceneRenderer::Render(FrameBuffer& frame) {
    _stats = {};
    Compositor c(frame, true);
    const int H = frame.Height();
    for (Canvas* cv : Canvas::All())
        if (cv->IsRootCanvas()) cv->UpdateLayout();

    std::vector<Camera*> cams = Camera::AllCameras();
    // Black is needed only when no camera will fill the frame first; a leading SolidColor camera
    // clears it in the loop below.
    if (cams.empty() || cams.front()->ClearFlags != CameraClearFlags::SolidColor) c.Clear(0xFF000000u);

    std::vector<Item> items;
    for (Camera* cam : cams) {
        ++_stats.Cameras;
        // A later SolidColor camera also covers what earlier cameras drew. The other cameras draw
        // on top of it and only start with fresh masks.
        if (cam->ClearFlags == CameraClearFlags::SolidColor)
            c.Clear(PackOpaque(cam->BackgroundColor));
        else
            c.ClearStencil();
        WorldToFrame map;
        map.FrameHeight = static_cast<float>(H);
        map.K = cam->PixelsPerUnit();
        Vector3 cp = cam->GetTransform()->Position();
        // Places the camera's position at the middle of the screen. With a width of 720, K 64 and
        // camera x 1, Ox is 360 - 64 = 296, and 296 + 1 * 64 is 360 again.
        map.Ox = Camera::ScreenWidth() * 0.5f - cp.x * map.K;
        map.Oy = Camera::ScreenHeight() * 0.5f - cp.y * map.K;

        for (SpriteMask* mask : SpriteMask::All()) {
            const SpritePtr& s = mask->GetSprite();
            // The & 31 keeps the shift inside the 32 bits of the mask, so layer 33 tests the same
            // bit as layer 1.
            if (!s || !s->Tex || !(cam->CullingMask & (1 << (mask->Layer & 31)))) continue;
            c.WriteMask(SpriteQuad(*s, mask->GetTransform()->LocalToWorldMatrix(), map, false, false,
                                   s->WorldWidth(), s->WorldHeight()),
                        mask->AlphaCutoff);
        }

        items.clear();
        for (SpriteRenderer* sr : SpriteRenderer::All()) {
            if (!sr->GetSprite() || !(cam->CullingMask & (1 << (sr->Layer & 31)))) continue;
            items.push_back({sr->SortingOrder, sr->GetTransform()->Position().z, sr->Serial(), sr, nullptr});
        }
        for (Canvas* cv : Canvas::All()) {
            if (!cv->IsSortEntry() || cv->EventCamera() != cam) continue;
            // A canvas has no depth of its own here: its plane lies PlaneDistance beyond the
            // camera. With the camera at z -10 and a distance of 100 it sorts at z 90, behind a
            // sprite at z 0 of the same order.
            items.push_back({cv->SortingOrder, cp.z + cv->PlaneDistance, cv->Serial(), nullptr, cv});
        }
        // Sorting order decides first, then depth, then Serial, which keeps equal entries from
        // swapping places between frames.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.Order != b.Order) return a.Order < b.Order;
            if (a.Z != b.Z) return a.Z > b.Z;  // farther first
            return a.Serial < b.Serial;
        });
        for (const Item& it : items) {
            if (it.Cv) {
                DrawCanvas(c, it.Cv, H);
                continue;
            }
            SpriteRenderer* sr = it.Sprite;
            const Sprite& s = *sr->GetSprite();
            if (!s.Tex) continue;
            Color col = sr->GetColor();
            const Matrix3x4& m = sr->GetTransform()->LocalToWorldMatrix();
            // Takes the quad by value and adds what all pieces of one sprite share: tint and mask
            // interaction.
            auto draw = [&](DrawQuad q) {
                q.R = col.r;
                q.G = col.g;
                q.B = col.b;
                q.A = col.a;
                q.Mask = sr->MaskInteraction;
                c.Draw(q);
            };
            if (sr->DrawMode == SpriteDrawMode::Sliced && s.Border.Any()) {
                // Nine slices: corners keep their size, edges and centre stretch to Size.
                float ppu = s.PixelsPerUnit, w = sr->Size.x, h = sr->Size.y;
                float x0 = -s.PivotX * w, y0 = -s.PivotY * h;
                // Texel borders become units through ppu. With Size.x 3, pivot 0.5, ppu 100 and
                // borders of 20, the cuts are -1.5, -1.3, 1.3 and 1.5.
                float lx[4] = {x0, x0 + s.Border.Left / ppu, x0 + w - s.Border.Right / ppu, x0 + w};
                // Runs from top to bottom, so that row 0 pairs with the first texel rows in tv.
                float ly[4] = {y0 + h, y0 + h - s.Border.Top / ppu, y0 + s.Border.Bottom / ppu, y0};
                float tu[4] = {s.X, s.X + s.Border.Left, s.X + s.W - s.Border.Right, s.X + s.W};
                float tv[4] = {s.Y, s.Y + s.Border.Top, s.Y + s.H - s.Border.Bottom, s.Y + s.H};
                for (int row = 0; row < 3; ++row)
                    for (int col2 = 0; col2 < 3; ++col2) {
                        float tw = tu[col2 + 1] - tu[col2], th = tv[row + 1] - tv[row];
                        float lw = lx[col2 + 1] - lx[col2], lh = ly[row] - ly[row + 1];
                        // Drops empty or inverted strips, as when Size is smaller than two borders
                        // together; it also keeps the divisions below from meeting a zero texel
                        // width.
                        if (tw <= 0 || th <= 0 || lw <= 0 || lh <= 0) continue;
                        DrawQuad q;
                        q.Tex = s.Tex.get();
                        q.U0 = tu[col2];
                        q.V0 = tv[row];
                        q.U1 = tu[col2 + 1];
                        q.V1 = tv[row + 1];
                        q.ToFrame = map.Compose(m, lx[col2], ly[row], lw / tw, lh / th);
                        draw(q);
                    }
            } else {
                // A sliced sprite without borders is stretched whole to Size; other modes use the
                // sprite's natural size.
                bool sliced = sr->DrawMode == SpriteDrawMode::Sliced;
                draw(SpriteQuad(s, m, map, sr->FlipX, sr->FlipY, sliced ? sr->Size.x : s.WorldWidth(),
                                sliced ? sr->Size.y : s.WorldHeight()));
            }
            // Counts renderers, not quads: a nine-slice sprite adds one.
            ++_stats.Sprites;
        }
    }

    std::vector<Canvas*> overlays;
    for (Canvas* cv : Canvas::All())
        if (cv->IsSortEntry() && cv->Mode != RenderMode::WorldSpace && cv->DrawsAsOverlay())
            overlays.push_back(cv);
    // Overlays have no depth to compare, so Serial settles equal sorting orders directly.
    std::stable_sort(overlays.begin(), overlays.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortingOrder != b->SortingOrder) return a->SortingOrder < b->SortingOrder;
        return a->Serial() < b->Serial();
    });
    for (Canvas* cv : overlays) DrawCanvas(c, cv, H);
    c.Flush();
    _stats.Quads = c.QuadsDrawn();
}

// Draws one sort entry, for a camera's list or the overlay pass. The context is filled once for
// the canvas; only alpha and clip change from object to object.
void SceneRenderer::DrawCanvas(Compositor& c, Canvas* canvas, int frameHeight) {
    ++_stats.Canvases;
    DrawContext ctx;
    ctx.Target = &c;
    ctx.Map = canvas->Mapping(frameHeight);
    ctx.CanvasScale = canvas->RootCanvas()->ScaleFactor();
    const IntRect full{0, 0, Camera::ScreenWidth(), frameHeight};
    std::vector<Graphic*> graphics;
    canvas->Walk([&](const Canvas::Visit& v) {
        graphics.clear();
        v.Object->GetComponents(graphics);
        // Leaves this visit only; the walk goes on with the next object.
        if (graphics.empty()) return;
        IntRect clip = full;
        if (v.Clipped) {
            // Screen y grows upwards and frame rows downwards, so top and bottom trade places: at
            // height 1280, screen y 100 to 300 becomes rows 980 to 1180. Floor and ceil round
            // outwards, so partly covered edge pixels stay inside the clip.
            clip = IntRect{static_cast<int>(std::floor(v.ClipScreen.x)),
                           static_cast<int>(std::floor(frameHeight - v.ClipScreen.YMax())),
                           static_cast<int>(std::ceil(v.ClipScreen.XMax())),
                           static_cast<int>(std::ceil(frameHeight - v.ClipScreen.y))}
                       .Intersect(full);
            if (clip.Empty()) return;
        }
        ctx.Alpha = v.Alpha;
        ctx.Clip = clip;
        c.SetClip(clip);
        for (Graphic* g : graphics) {
            if (!g->Enabled()) continue;
            g->Draw(ctx);
            ++_stats.Graphics;
        }
    });
    // Without this the last object's clip would also cut whatever is drawn next.
    c.ResetClip();
}

}  // namespace engine
