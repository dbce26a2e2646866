#include "engine/render/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <type_traits>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

inline uint32_t MulPix(uint32_t p, uint32_t f) {
    uint32_t rb = (((p & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((p >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

inline void Over(uint32_t& d, uint32_t s) {
    uint32_t sa = s >> 24;
    if (sa == 255) {
        d = s;
    } else if (sa != 0) {
        d = s + MulPix(d, 256 - sa);
    }
}

// Tint and grey on one premultiplied texel.
struct Shade {
    uint32_t Tr = 256, Tg = 256, Tb = 256, Ta = 256;
    uint32_t Grey = 0;  // 0..256
    bool Plain = true;

    uint32_t Apply(uint32_t s) const {
        uint32_t a = s >> 24, r = (s >> 16) & 255, g = (s >> 8) & 255, b = s & 255;
        if (Grey) {
            uint32_t lum = (77 * r + 150 * g + 29 * b) >> 8;
            r = (r * (256 - Grey) + lum * Grey) >> 8;
            g = (g * (256 - Grey) + lum * Grey) >> 8;
            b = (b * (256 - Grey) + lum * Grey) >> 8;
        }
        a = (a * Ta) >> 8;
        r = (r * Tr) >> 8;
        g = (g * Tg) >> 8;
        b = (b * Tb) >> 8;
        return (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
    }
};

inline uint32_t ToFixed(float f) {
    if (!(f > 0.0f)) return 0;  // NaN too
    if (f >= 1.0f) return 256;
    return static_cast<uint32_t>(f * 256.0f + 0.5f);
}

// The x-range [lo, hi) of a row on which start + step*(x - x0) stays inside [0, limit).
inline void SolveSpan(float start, float step, float limit, int x0, int& lo, int& hi) {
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

// Copies texels as they are (opaque textures); RasterAxis copies whole rows when it can.
struct OpaqueCopy {
    void operator()(uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n, size_t) const {
        for (int i = 0; i < n; ++i, u += du) dst[i] = src[u >> 16];
    }
};

// Adapts a per-pixel operation to the span interface of RasterAxis.
template <class PixelOp>
auto PerPixel(PixelOp op) {
    return [op](uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n, size_t si) {
        for (int i = 0; i < n; ++i, u += du) op(dst[i], src[u >> 16], si + i);
    };
}

#if defined(__SSE2__)
// "Over" for four premultiplied pixels at once.
inline __m128i Over4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_srli_epi32(s, 24);
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(256), a);
    // Spread each pixel's factor over its four 16-bit channel lanes.
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    __m128i iaLo = _mm_unpacklo_epi32(ia, ia), iaHi = _mm_unpackhi_epi32(ia, ia);
    __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    dLo = _mm_srli_epi16(_mm_mullo_epi16(dLo, iaLo), 8);
    dHi = _mm_srli_epi16(_mm_mullo_epi16(dHi, iaHi), 8);
    return _mm_add_epi8(_mm_packus_epi16(dLo, dHi), s);
}
#endif

// Blends a span of texels (stepped in 16.16) or one colour over the frame, optionally only
// where the stencil is set (inside) or clear (outside).
enum class SpanMask { None, Inside, Outside };
template <SpanMask M, bool SolidColor>
void BlendSpan(uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n, const uint8_t* stencil,
               uint32_t color) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        __m128i s;
        if constexpr (SolidColor) {
            s = _mm_set1_epi32(static_cast<int>(color));
        } else {
            s = _mm_set_epi32(static_cast<int>(src[(u + 3 * du) >> 16]),
                              static_cast<int>(src[(u + 2 * du) >> 16]),
                              static_cast<int>(src[(u + du) >> 16]), static_cast<int>(src[u >> 16]));
            u += 4 * du;
        }
        if constexpr (M != SpanMask::None) {
            uint32_t st;
            std::memcpy(&st, stencil + i, 4);
            __m128i m = _mm_cmpeq_epi32(
                _mm_and_si128(_mm_set_epi32(static_cast<int>(st >> 24), static_cast<int>((st >> 16) & 255),
                                            static_cast<int>((st >> 8) & 255), static_cast<int>(st & 255)),
                              _mm_set1_epi32(255)),
                _mm_setzero_si128());
            // m is all ones where the stencil is clear.
            if constexpr (M == SpanMask::Inside)
                s = _mm_andnot_si128(m, s);
            else
                s = _mm_and_si128(m, s);
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(d, s));
    }
#endif
    for (; i < n; ++i) {
        uint32_t px = SolidColor ? color : src[u >> 16];
        if constexpr (!SolidColor) u += du;
        if constexpr (M == SpanMask::Inside) {
            if (!stencil[i]) continue;
        } else if constexpr (M == SpanMask::Outside) {
            if (stencil[i]) continue;
        }
        Over(dst[i], px);
    }
}

// Worker threads kept for the whole run, so a frame does not pay for starting threads.
class BandWorkers {
public:
    static BandWorkers& Instance() {
        static BandWorkers w;
        return w;
    }
    // Runs job(ctx, i) for i in 1..count-1 on the workers and job(ctx, 0) here; returns when
    // all are done.
    void Run(int count, void (*job)(void*, int), void* ctx) {
        std::unique_lock<std::mutex> lock(_mutex);
        while (static_cast<int>(_threads.size()) < count - 1) {
            int index = static_cast<int>(_threads.size()) + 1;
            _threads.emplace_back([this, index] { Loop(index); });
        }
        _job = job;
        _ctx = ctx;
        _count = count;
        _pending = count - 1;
        ++_generation;
        lock.unlock();
        _wake.notify_all();
        job(ctx, 0);
        lock.lock();
        _done.wait(lock, [this] { return _pending == 0; });
    }
    ~BandWorkers() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        for (auto& t : _threads) t.join();
    }

private:
    void Loop(int index) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stop || _generation != seen; });
            if (_stop) return;
            seen = _generation;
            if (index >= _count) continue;
            auto job = _job;
            void* ctx = _ctx;
            lock.unlock();
            job(ctx, index);
            lock.lock();
            if (--_pending == 0) _done.notify_one();
        }
    }
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::vector<std::thread> _threads;
    void (*_job)(void*, int) = nullptr;
    void* _ctx = nullptr;
    int _count = 0;
    int _pending = 0;
    uint64_t _generation = 0;
    bool _stop = false;
};

}  // namespace

IntRect IntRect::Intersect(const IntRect& o) const {
    return {std::max(X0, o.X0), std::max(Y0, o.Y0), std::min(X1, o.X1), std::min(Y1, o.Y1)};
}

Affine2D Affine2D::Inverse(bool* ok) const {
    float det = A * D - B * C;
    Affine2D r;
    if (std::fabs(det) < 1e-12f) {
        if (ok) *ok = false;
        return r;
    }
    if (ok) *ok = true;
    float id = 1.0f / det;
    r.A = D * id;
    r.B = -B * id;
    r.C = -C * id;
    r.D = A * id;
    r.Tx = -(r.A * Tx + r.C * Ty);
    r.Ty = -(r.B * Tx + r.D * Ty);
    return r;
}

uint32_t PackPremultiplied(float r, float g, float b, float a) {
    auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };  // NaN reads as 0
    a = unit(a);
    auto ch = [a, unit](float c) { return static_cast<uint32_t>(unit(c) * a * 255.0f + 0.5f); };
    uint32_t ia = static_cast<uint32_t>(a * 255.0f + 0.5f);
    return (ia << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

void FrameBuffer::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    _color = Texture(width, height);
    _stencil.assign(static_cast<size_t>(width) * height, 0);
}

Compositor::Compositor(FrameBuffer& target, bool deferred) : _fb(target), _deferred(deferred) { ResetClip(); }

Compositor::~Compositor() { Flush(); }

void Compositor::Clear(uint32_t argb) {
    if (_deferred) {
        Command c;
        c.Kind = Command::Type::Clear;
        c.Color = argb;
        c.Stencil = _fb.StencilDirty;
        _fb.StencilDirty = false;
        _commands.push_back(std::move(c));
        return;
    }
    std::fill(_fb.Color().Pixels.begin(), _fb.Color().Pixels.end(), argb);
    std::fill(_fb.Stencil().begin(), _fb.Stencil().end(), 0);
    _fb.StencilDirty = false;
}

void Compositor::ClearStencil() {
    if (_deferred) {
        if (!_fb.StencilDirty) return;
        Command c;
        c.Kind = Command::Type::ClearStencil;
        _fb.StencilDirty = false;
        _commands.push_back(std::move(c));
        return;
    }
    std::fill(_fb.Stencil().begin(), _fb.Stencil().end(), 0);
    _fb.StencilDirty = false;
}

bool Compositor::CoversFrame(const DrawQuad& q) const {
    if (!q.Tex || !q.Tex->Opaque || q.Mask != MaskMode::None || q.Radial || q.Grey != 0 || q.A < 1 ||
        q.R < 1 || q.G < 1 || q.B < 1)
        return false;
    if (std::fabs(q.ToFrame.B) > 1e-7f || std::fabs(q.ToFrame.C) > 1e-7f) return false;
    float x0 = q.ToFrame.Tx, x1 = q.ToFrame.Tx + q.ToFrame.A * (q.U1 - q.U0);
    float y0 = q.ToFrame.Ty, y1 = q.ToFrame.Ty + q.ToFrame.D * (q.V1 - q.V0);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return x0 <= 0 && y0 <= 0 && x1 >= _fb.Width() && y1 >= _fb.Height() && _clip.X0 == 0 && _clip.Y0 == 0 &&
           _clip.X1 == _fb.Width() && _clip.Y1 == _fb.Height();
}

void Compositor::RunBand(const IntRect& band) {
    const size_t w = static_cast<size_t>(_fb.Width());
    for (const Command& c : _commands) {
        switch (c.Kind) {
            case Command::Type::Clear:
                if (!c.Hidden)
                    std::fill(_fb.Color().Pixels.begin() + band.Y0 * w,
                              _fb.Color().Pixels.begin() + band.Y1 * w, c.Color);
                if (c.Stencil)
                    std::fill(_fb.Stencil().begin() + band.Y0 * w, _fb.Stencil().begin() + band.Y1 * w, 0);
                break;
            case Command::Type::ClearStencil:
                std::fill(_fb.Stencil().begin() + band.Y0 * w, _fb.Stencil().begin() + band.Y1 * w, 0);
                break;
            case Command::Type::Draw: {
                IntRect clip = c.Clip.Intersect(band);
                if (!clip.Empty()) DrawNow(c.Quad, clip);
                break;
            }
            case Command::Type::Mask: {
                IntRect clip = c.Clip.Intersect(band);
                if (!clip.Empty()) MaskNow(c.Quad, c.Cutoff, clip);
                break;
            }
        }
    }
}

void Compositor::Flush() {
    if (_commands.empty()) return;
    const int h = _fb.Height(), w = _fb.Width();
    static const int threads = [] {
        // MT_RENDER_THREADS=1 draws on the calling thread only (measurements, debugging).
        if (const char* env = std::getenv("MT_RENDER_THREADS")) return std::max(1, std::atoi(env));
        return static_cast<int>(std::thread::hardware_concurrency());
    }();
    int bands = std::clamp(threads, 1, kMaxBands);
    bands = std::min(bands, std::max(1, h / 64));
    if (bands == 1) {
        RunBand({0, 0, w, h});
    } else {
        // Horizontal bands are independent: every band replays the whole list inside itself,
        // so the order of drawing, and the result, are exactly those of one pass.
        struct Job {
            Compositor* Self;
            int Bands, W, H;
        } job{this, bands, w, h};
        BandWorkers::Instance().Run(
            bands,
            [](void* ctx, int b) {
                auto* j = static_cast<Job*>(ctx);
                j->Self->RunBand({0, j->H * b / j->Bands, j->W, j->H * (b + 1) / j->Bands});
            },
            &job);
    }
    _commands.clear();
}

void Compositor::SetClip(const IntRect& clip) { _clip = clip.Intersect({0, 0, _fb.Width(), _fb.Height()}); }

void Compositor::ResetClip() { _clip = {0, 0, _fb.Width(), _fb.Height()}; }

template <class PixelOp>
void Compositor::Raster(const DrawQuad& q, const IntRect& clip, PixelOp&& op) {
    if (!q.Tex || q.Tex->Empty()) return;
    const Texture& tex = *q.Tex;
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
    if (box.Empty()) return;

    const int fbw = _fb.Width();
    const int texMaxX = std::min(tex.Width - 1, static_cast<int>(std::ceil(q.U1)) - 1);
    const int texMaxY = std::min(tex.Height - 1, static_cast<int>(std::ceil(q.V1)) - 1);
    const int texMinX = std::max(0, static_cast<int>(q.U0));
    const int texMinY = std::max(0, static_cast<int>(q.V0));
    if (texMaxX < texMinX || texMaxY < texMinY) return;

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
        uint32_t* row = &_fb.Color().Pixels[static_cast<size_t>(y) * fbw];
        const size_t stencilRow = static_cast<size_t>(y) * fbw;
        for (int x = lo; x < hi; ++x, u += inv.A, v += inv.B) {
            int tx = std::clamp(static_cast<int>(q.U0 + u), texMinX, texMaxX);
            int ty = std::clamp(static_cast<int>(q.V0 + v), texMinY, texMaxY);
            op(row[x], stencilRow + x, tex.Pixels[static_cast<size_t>(ty) * tex.Width + tx], u, v, w, h);
        }
    }
}

// The common case of a quad that is only scaled and moved: one span per frame, one texel row
// per frame row, and texel columns stepped in 16.16 fixed point.
template <class PixelOp>
void Compositor::RasterAxis(const DrawQuad& q, const IntRect& clip, PixelOp&& op) {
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
    const int texMaxX = std::min(tex.Width - 1, static_cast<int>(std::ceil(q.U1)) - 1);
    const int texMaxY = std::min(tex.Height - 1, static_cast<int>(std::ceil(q.V1)) - 1);
    const int texMinX = std::max(0, static_cast<int>(q.U0));
    const int texMinY = std::max(0, static_cast<int>(q.V0));
    if (texMaxX < texMinX || texMaxY < texMinY) return;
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
    [[maybe_unused]] int lastTy = -1, lastY = -2;
    for (int y = box.Y0; y < box.Y1; ++y) {
        float v = (y + 0.5f - Ty) * invD;
        if (v < 0 || v >= h) continue;
        int ty = std::clamp(static_cast<int>(q.V0 + v), texMinY, texMaxY);
        const uint32_t* src = &tex.Pixels[static_cast<size_t>(ty) * tex.Width];
        uint32_t* row = &_fb.Color().Pixels[static_cast<size_t>(y) * fbw];
        const size_t stencilRow = static_cast<size_t>(y) * fbw;
        if constexpr (std::is_same_v<std::decay_t<PixelOp>, OpaqueCopy>) {
            // A copy depends only on the texel row: a row that repeats the one above (an
            // enlarged sprite) is copied from it, and a one-to-one row straight from the texels.
            if (ty == lastTy && y == lastY + 1)
                std::memcpy(row + lo, row - fbw + lo, static_cast<size_t>(hi - lo) * 4);
            else if (du == 65536)
                std::memcpy(row + lo, src + (uStart >> 16), static_cast<size_t>(hi - lo) * 4);
            else
                op(row + lo, src, uStart, du, hi - lo, stencilRow + lo);
            lastTy = ty;
            lastY = y;
        } else {
            op(row + lo, src, uStart, du, hi - lo, stencilRow + lo);
        }
    }
}

void Compositor::Draw(const DrawQuad& q, std::shared_ptr<const Texture> keep) {
    if (q.A <= 0.0f || !q.Tex) return;
    if (q.Radial && q.RadialAmount <= 0.0f) return;
    ++_quads;
    if (_deferred) {
        // A background that covers the frame makes the clear before it pointless.
        if (CoversFrame(q)) {
            for (auto it = _commands.rbegin(); it != _commands.rend(); ++it) {
                if (it->Kind == Command::Type::Mask) continue;
                if (it->Kind == Command::Type::Clear) it->Hidden = true;
                break;
            }
        }
        Command c;
        c.Kind = Command::Type::Draw;
        c.Quad = q;
        c.Clip = _clip;
        c.Keep = std::move(keep);
        _commands.push_back(std::move(c));
        return;
    }
    DrawNow(q, _clip);
}

void Compositor::DrawNow(const DrawQuad& q, const IntRect& clip) {
    Shade shade;
    shade.Ta = ToFixed(q.A);
    // Texels are premultiplied, so the tint's colour is too.
    shade.Tr = ToFixed(q.R * q.A);
    shade.Tg = ToFixed(q.G * q.A);
    shade.Tb = ToFixed(q.B * q.A);
    shade.Grey = ToFixed(q.Grey);
    shade.Plain = shade.Ta == 256 && shade.Tr == 256 && shade.Tg == 256 && shade.Tb == 256 && shade.Grey == 0;
    const uint8_t* stencil = _fb.Stencil().data();
    const MaskMode mask = q.Mask;
    const bool radial = q.Radial && q.RadialAmount < 1.0f;
    const float sweep = q.RadialAmount * kTwoPi;

    auto pass = [&](size_t si, float u, float v, float w, float h) {
        if (mask == MaskMode::VisibleInsideMask && !stencil[si]) return false;
        if (mask == MaskMode::VisibleOutsideMask && stencil[si]) return false;
        if (radial) {
            float ang = std::atan2(u - w * 0.5f, -(v - h * 0.5f));
            if (ang < 0) ang += kTwoPi;
            if (ang > sweep) return false;
        }
        return true;
    };

    const bool axisAligned = !radial && std::fabs(q.ToFrame.B) < 1e-7f && std::fabs(q.ToFrame.C) < 1e-7f;
    if (axisAligned && q.Tex->Solid && !q.Tex->Empty()) {
        // One colour (plain images, dimmers): shade it once.
        const uint32_t c = shade.Plain ? q.Tex->Pixels[0] : shade.Apply(q.Tex->Pixels[0]);
        if (!(c >> 24)) return;
        auto span = [c, stencil, mask](uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n,
                                       size_t si) {
            if (mask == MaskMode::None)
                BlendSpan<SpanMask::None, true>(dst, src, u, du, n, stencil + si, c);
            else if (mask == MaskMode::VisibleInsideMask)
                BlendSpan<SpanMask::Inside, true>(dst, src, u, du, n, stencil + si, c);
            else
                BlendSpan<SpanMask::Outside, true>(dst, src, u, du, n, stencil + si, c);
        };
        RasterAxis(q, clip, span);
        return;
    }
    if (axisAligned) {
        if (mask == MaskMode::None && shade.Plain && q.Tex->Opaque) {
            RasterAxis(q, clip, OpaqueCopy{});
        } else if (shade.Plain) {
            auto span = [stencil, mask](uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n,
                                        size_t si) {
                if (mask == MaskMode::None)
                    BlendSpan<SpanMask::None, false>(dst, src, u, du, n, stencil + si, 0);
                else if (mask == MaskMode::VisibleInsideMask)
                    BlendSpan<SpanMask::Inside, false>(dst, src, u, du, n, stencil + si, 0);
                else
                    BlendSpan<SpanMask::Outside, false>(dst, src, u, du, n, stencil + si, 0);
            };
            RasterAxis(q, clip, span);
        } else if (mask == MaskMode::None) {
            RasterAxis(q, clip, PerPixel([shade](uint32_t& d, uint32_t s, size_t) {
                           if (s >> 24) Over(d, shade.Apply(s));
                       }));
        } else {
            const bool inside = mask == MaskMode::VisibleInsideMask;
            RasterAxis(q, clip, PerPixel([shade, stencil, inside](uint32_t& d, uint32_t s, size_t si) {
                           if (!(s >> 24) || inside != (stencil[si] != 0)) return;
                           Over(d, shade.Apply(s));
                       }));
        }
        return;
    }
    if (shade.Plain && mask == MaskMode::None && !radial) {
        Raster(q, clip, [](uint32_t& d, size_t, uint32_t s, float, float, float, float) { Over(d, s); });
    } else if (mask == MaskMode::None && !radial) {
        Raster(q, clip, [&](uint32_t& d, size_t, uint32_t s, float, float, float, float) {
            if (s >> 24) Over(d, shade.Apply(s));
        });
    } else {
        Raster(q, clip, [&](uint32_t& d, size_t si, uint32_t s, float u, float v, float w, float h) {
            if (!(s >> 24) || !pass(si, u, v, w, h)) return;
            Over(d, shade.Plain ? s : shade.Apply(s));
        });
    }
}

void Compositor::WriteMask(const DrawQuad& q, float alphaCutoff) {
    _fb.StencilDirty = true;
    if (_deferred) {
        Command c;
        c.Kind = Command::Type::Mask;
        c.Quad = q;
        c.Clip = _clip;
        c.Cutoff = alphaCutoff;
        _commands.push_back(std::move(c));
        return;
    }
    MaskNow(q, alphaCutoff, _clip);
}

void Compositor::MaskNow(const DrawQuad& q, float alphaCutoff, const IntRect& clip) {
    uint32_t cutoff = static_cast<uint32_t>(std::clamp(alphaCutoff, 0.0f, 1.0f) * 255.0f);
    uint8_t* stencil = _fb.Stencil().data();
    if (std::fabs(q.ToFrame.B) < 1e-7f && std::fabs(q.ToFrame.C) < 1e-7f) {
        RasterAxis(q, clip, PerPixel([stencil, cutoff](uint32_t&, uint32_t s, size_t si) {
                       if ((s >> 24) > cutoff) stencil[si] = 1;
                   }));
        return;
    }
    Raster(q, clip, [&](uint32_t&, size_t si, uint32_t s, float, float, float, float) {
        if ((s >> 24) > cutoff) stencil[si] = 1;
    });
}

}  // namespace engine
