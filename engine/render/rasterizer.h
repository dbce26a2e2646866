#pragma once
// Walks the frame pixels a quad covers and hands each one, or each row's span, to a pixel
// operation with the texel under it (nearest texel, sampled at pixel centres). Affine() takes
// any placement; Axis() the common case of a quad that is only scaled and moved.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/render/draw_quad.h"
#include "engine/render/frame_buffer.h"
#include "engine/render/pixel_ops.h"

namespace engine {

// Copies texels as they are (opaque textures); Axis() copies whole rows when it can.
struct OpaqueCopy {
    void operator()(uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n, size_t) const {
        int i = 0;
#if defined(__SSE2__)
        if (du == kOneTexel / 2) {
            // Drawn at twice its size (a background made at half the screen): each texel fills
            // two pixels. Once a pair starts on a texel's first half, two texels make four pixels.
            if (n > 0 && (u & 0xFFFF) >= 0x8000) {
                dst[i++] = src[u >> 16];
                u += du;
            }
            for (; i + 4 <= n; i += 4, u += 4 * du) {
                __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + (u >> 16)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi32(two, two));
            }
        }
#endif
        for (; i < n; ++i, u += du) dst[i] = src[u >> 16];
    }
};

// Adapts a per-pixel operation op(dst, texel, stencilIndex) to the span interface of Axis().
template <class PixelOp>
auto PerPixel(PixelOp op) {
    return [op](uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n, size_t si) {
        for (int i = 0; i < n; ++i, u += du) op(dst[i], src[u >> 16], si + i);
    };
}

class Rasterizer {
public:
    // Enlarged this much or more, a sprite's texel rows are spread out once and read for the
    // several frame rows each covers; below, spreading a row costs more than it saves.
    static constexpr float kSpreadScale = 2.0f;

    explicit Rasterizer(FrameBuffer& fb) : _fb(fb) {}

    // op(pixel, stencilIndex, texel, u, v, regionWidth, regionHeight) for every covered pixel
    // inside clip, u and v being the region-relative texel coordinates of its centre.
    template <class PixelOp>
    void Affine(const DrawQuad& q, const IntRect& clip, PixelOp&& op);

    // The same pixels as Affine(), handed to a span operation as Axis() does: each row's
    // texels are gathered first, so the span blends them four at a time.
    template <class SpanOp>
    void AffineSpans(const DrawQuad& q, const IntRect& clip, SpanOp&& op);

    // op(dst, src, u, du, n, stencilIndex) once per covered row inside clip: n pixels from dst,
    // their texels src[u >> 16] with u stepped by du (16.16 fixed point), never outside the
    // region.
    template <class SpanOp>
    void Axis(const DrawQuad& q, const IntRect& clip, SpanOp&& op);

private:
    // Calls row(y, lo, hi, u, v, inv, region) for every frame row the quad covers inside
    // clip: the pixels [lo, hi) of row y, u and v the region-relative texel coordinates of the
    // centre of pixel lo, inv the frame-to-texel map.
    template <class RowOp>
    void AffineRows(const DrawQuad& q, const IntRect& clip, RowOp&& row);

    // Narrows [lo, hi) to the x on which start + step*(x - x0) stays inside [0, limit).
    static void SolveSpan(float start, float step, float limit, int x0, int& lo, int& hi) {
        if (std::fabs(step) < 1e-9f) {
            if (start < 0 || start >= limit) hi = lo;
            return;
        }
        float t0 = (0 - start) / step;
        float t1 = (limit - start) / step;
        if (t0 > t1) std::swap(t0, t1);
        int a = x0 + static_cast<int>(std::ceil(t0 - 1e-4f));
        int b = x0 + static_cast<int>(std::ceil(t1 - 1e-4f));
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }

    FrameBuffer& _fb;
};

// The region's texel bounds: texels outside them are never read.
struct TexelBounds {
    int MinX = 0, MinY = 0, MaxX = -1, MaxY = -1;
    TexelBounds(const DrawQuad& q, const Texture& tex)
        : MinX(std::max(0, static_cast<int>(q.U0))),
          MinY(std::max(0, static_cast<int>(q.V0))),
          MaxX(std::min(tex.Width - 1, static_cast<int>(std::ceil(q.U1)) - 1)),
          MaxY(std::min(tex.Height - 1, static_cast<int>(std::ceil(q.V1)) - 1)) {}
    bool Empty() const { return MaxX < MinX || MaxY < MinY; }
    // The texel under region-relative coordinates (u, v), clamped into the region.
    uint32_t At(const DrawQuad& q, const Texture& tex, float u, float v) const {
        int tx = std::clamp(static_cast<int>(q.U0 + u), MinX, MaxX);
        int ty = std::clamp(static_cast<int>(q.V0 + v), MinY, MaxY);
        return tex.Pixels[static_cast<size_t>(ty) * tex.Width + tx];
    }
};

template <class RowOp>
void Rasterizer::AffineRows(const DrawQuad& q, const IntRect& clip, RowOp&& row) {
    if (!q.Tex || q.Tex->Empty()) return;
    float w = q.U1 - q.U0, h = q.V1 - q.V0;
    if (w <= 0 || h <= 0) return;
    bool ok = false;
    Affine2D inv = q.ToFrame.Inverse(&ok);
    if (!ok) return;

    float xs[4], ys[4];
    q.ToFrame.Apply(0, 0, xs[0], ys[0]);
    q.ToFrame.Apply(w, 0, xs[1], ys[1]);
    q.ToFrame.Apply(0, h, xs[2], ys[2]);
    q.ToFrame.Apply(w, h, xs[3], ys[3]);
    float minX = std::min({xs[0], xs[1], xs[2], xs[3]}), maxX = std::max({xs[0], xs[1], xs[2], xs[3]});
    float minY = std::min({ys[0], ys[1], ys[2], ys[3]}), maxY = std::max({ys[0], ys[1], ys[2], ys[3]});
    if (!(maxX > minX) || !(maxY > minY) || maxX < -1e6f || minX > 1e6f || maxY < -1e6f || minY > 1e6f)
        return;
    IntRect box{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY))};
    box = box.Intersect(clip);
    if (box.Empty() || TexelBounds(q, *q.Tex).Empty()) return;

    for (int y = box.Y0; y < box.Y1; ++y) {
        float fy = y + 0.5f, fx = box.X0 + 0.5f;
        float u = inv.A * fx + inv.C * fy + inv.Tx;
        float v = inv.B * fx + inv.D * fy + inv.Ty;
        int lo = box.X0, hi = box.X1;
        SolveSpan(u, inv.A, w, box.X0, lo, hi);
        SolveSpan(v, inv.B, h, box.X0, lo, hi);
        if (lo >= hi) continue;
        u += inv.A * (lo - box.X0);
        v += inv.B * (lo - box.X0);
        row(y, lo, hi, u, v, inv, w, h);
    }
}

template <class PixelOp>
void Rasterizer::Affine(const DrawQuad& q, const IntRect& clip, PixelOp&& op) {
    const int fbw = _fb.Width();
    AffineRows(q, clip, [&](int y, int lo, int hi, float u, float v, const Affine2D& inv, float w, float h) {
        const TexelBounds bounds(q, *q.Tex);
        uint32_t* row = &_fb.Color().Pixels[static_cast<size_t>(y) * fbw];
        const size_t stencilRow = static_cast<size_t>(y) * fbw;
        for (int x = lo; x < hi; ++x, u += inv.A, v += inv.B)
            op(row[x], stencilRow + x, bounds.At(q, *q.Tex, u, v), u, v, w, h);
    });
}

template <class SpanOp>
void Rasterizer::AffineSpans(const DrawQuad& q, const IntRect& clip, SpanOp&& op) {
    const int fbw = _fb.Width();
    // One row buffer per thread, kept: bands gather on their own threads at once.
    thread_local std::vector<uint32_t> texels;
    AffineRows(q, clip, [&](int y, int lo, int hi, float u, float v, const Affine2D& inv, float, float) {
        const TexelBounds bounds(q, *q.Tex);
        texels.resize(static_cast<size_t>(hi - lo));
        for (int x = lo; x < hi; ++x, u += inv.A, v += inv.B) texels[x - lo] = bounds.At(q, *q.Tex, u, v);
        const size_t at = static_cast<size_t>(y) * fbw + lo;
        op(&_fb.Color().Pixels[at], texels.data(), 0, kOneTexel, hi - lo, at);
    });
}

// One span per frame row, one texel row per frame row, and texel columns stepped in 16.16
// fixed point.
template <class SpanOp>
void Rasterizer::Axis(const DrawQuad& q, const IntRect& clip, SpanOp&& op) {
    if (!q.Tex || q.Tex->Empty()) return;
    const Texture& tex = *q.Tex;
    const float w = q.U1 - q.U0, h = q.V1 - q.V0;
    const float A = q.ToFrame.A, D = q.ToFrame.D, Tx = q.ToFrame.Tx, Ty = q.ToFrame.Ty;
    if (!(w > 0) || !(h > 0) || !(std::fabs(A) > 1e-9f) || !(std::fabs(D) > 1e-9f)) return;
    float x0 = Tx, x1 = Tx + A * w, y0 = Ty, y1 = Ty + D * h;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (!(x1 > x0) || !(y1 > y0) || x1 < -1e6f || x0 > 1e6f || y1 < -1e6f || y0 > 1e6f) return;
    IntRect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))};
    box = box.Intersect(clip);
    if (box.Empty()) return;
    const TexelBounds bounds(q, tex);
    if (bounds.Empty()) return;
    const int texMinX = bounds.MinX, texMaxX = bounds.MaxX, texMinY = bounds.MinY, texMaxY = bounds.MaxY;
    const float invA = 1.0f / A, invD = 1.0f / D;
    int lo = box.X0, hi = box.X1;
    SolveSpan((box.X0 + 0.5f - Tx) * invA, invA, w, box.X0, lo, hi);
    if (lo >= hi) return;
    const int64_t du = static_cast<int64_t>(std::llround(invA * 65536.0));
    int64_t uStart = static_cast<int64_t>(std::llround((q.U0 + (lo + 0.5f - Tx) * invA) * 65536.0));
    // Trim the span so every texel column it reads lies inside the region: the inner loop then
    // needs no clamping.
    const int64_t uMin = static_cast<int64_t>(texMinX) << 16,
                  uMax = (static_cast<int64_t>(texMaxX) << 16) | 0xFFFF;
    while (lo < hi && (uStart < uMin || uStart > uMax)) {
        ++lo;
        uStart += du;
    }
    while (lo < hi) {
        int64_t uLast = uStart + du * (hi - 1 - lo);
        if (uLast >= uMin && uLast <= uMax) break;
        --hi;
    }
    if (lo >= hi) return;
    const int fbw = _fb.Width();
    const int n = hi - lo;
    int lastTy = -1;
    [[maybe_unused]] int lastY = -2;
    const bool expand =
        !std::is_same_v<std::decay_t<SpanOp>, OpaqueCopy> && du < kOneTexel && std::fabs(D) >= kSpreadScale;
    thread_local std::vector<uint32_t> spread;
    if (expand) spread.resize(static_cast<size_t>(n));
    for (int y = box.Y0; y < box.Y1; ++y) {
        float v = (y + 0.5f - Ty) * invD;
        if (v < 0 || v >= h) continue;
        int ty = std::clamp(static_cast<int>(q.V0 + v), texMinY, texMaxY);
        const uint32_t* src = &tex.Pixels[static_cast<size_t>(ty) * tex.Width];
        uint32_t* row = &_fb.Color().Pixels[static_cast<size_t>(y) * fbw];
        const size_t stencilRow = static_cast<size_t>(y) * fbw;
        if constexpr (std::is_same_v<std::decay_t<SpanOp>, OpaqueCopy>) {
            // A copy depends only on the texel row: a row that repeats the one above (an
            // enlarged sprite) is copied from it, and a one-to-one row straight from the texels.
            if (ty == lastTy && y == lastY + 1)
                std::memcpy(row + lo, row - fbw + lo, static_cast<size_t>(n) * 4);
            else if (du == kOneTexel)
                std::memcpy(row + lo, src + (uStart >> 16), static_cast<size_t>(n) * 4);
            else
                op(row + lo, src, uStart, du, n, stencilRow + lo);
            lastTy = ty;
            lastY = y;
        } else if (expand) {
            // An enlarged sprite reads each texel row for several frame rows: spread it out
            // once, and every row after reads it one texel per pixel.
            if (ty != lastTy) {
                for (int i = 0; i < n; ++i) spread[i] = src[(uStart + du * i) >> 16];
                lastTy = ty;
            }
            op(row + lo, spread.data(), 0, kOneTexel, n, stencilRow + lo);
        } else {
            op(row + lo, src, uStart, du, n, stencilRow + lo);
        }
    }
}

}  // namespace engine
