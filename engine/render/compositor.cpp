/*
 * Draws textured quads into a frame's colour pixels and marks its stencil, either at once or from
 * a recorded list. In deferred mode the drawing and clearing calls append commands that hold a
 * copy of the quad and the clip in force, and Flush replays them through RunBand over horizontal
 * strips. Both modes end in DrawNow and MaskNow, which take their clip as an argument, so a band
 * can narrow it without touching shared state. The stencil's dirty flag follows the order of the
 * calls, not of the replay, which lets recording leave out needless stencil clears.
 */
#include "engine/render/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/band_workers.h"
#include "engine/render/rasterizer.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// How many covered pixels per texel make shading the texture first worth it.
constexpr float kShadeOnceRatio = 4.0f;

// The span operation for one mask mode, chosen once per quad rather than per row.
// Shading the whole texture costs less than shading every pixel the quad covers in clip.
bool ShadeOnce(const DrawQuad& q, const IntRect& clip) {
    // The covered area is the texel region times the determinant of ToFrame, capped by the clip.
    // The cost side counts the whole texture, since DrawNow shades all of it. A 16x16 texture
    // counts as 256 * 4 = 1024: at scale 2 it covers 32 * 32 = 1024, which is not more, so the
    // answer is false; at scale 3 it covers 2304 and, if the clip leaves that much, the answer is
    // true.
    const float w = q.U1 - q.U0, h = q.V1 - q.V0;
    const Affine2D& m = q.ToFrame;
    float covered = std::fabs(m.A * m.D - m.B * m.C) * w * h;
    float clipArea = static_cast<float>(clip.X1 - clip.X0) * static_cast<float>(clip.Y1 - clip.Y0);
    covered = std::min(covered, clipArea);
    return static_cast<float>(q.Tex->Pixels.size()) * kShadeOnceRatio < covered;
}

template <SpanSource S>
auto MaskedSpan(MaskMode mask, const uint8_t* stencil, uint32_t color, const Shade& shade) {
    // The mask mode is tested once per span, and BlendSpan gets it as a template argument. si is
    // the frame index of the span's first pixel, so stencil + si lines up with dst.
    return [mask, stencil, color, shade](uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n,
                                         size_t si) {
        if (mask == MaskMode::None)
            BlendSpan<SpanMask::None, S>(dst, src, u, du, n, stencil + si, color, shade);
        else if (mask == MaskMode::VisibleInsideMask)
            BlendSpan<SpanMask::Inside, S>(dst, src, u, du, n, stencil + si, color, shade);
        else
            BlendSpan<SpanMask::Outside, S>(dst, src, u, du, n, stencil + si, color, shade);
    };
}

}  // namespace

Compositor::Compositor(FrameBuffer& target, bool deferred) : _fb(target), _deferred(deferred) { ResetClip(); }

// Recorded commands are drawn here at the latest, so the frame buffer must outlive the compositor.
Compositor::~Compositor() { Flush(); }

void Compositor::Clear(uint32_t argb) {
    if (_deferred) {
        Command c;
        c.Kind = Command::Type::Clear;
        c.Color = argb;
        // With nothing written to the stencil since its last clear, the replay can skip zeroing
        // it.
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
    if (!q.AxisAligned()) return false;
    float x0 = q.ToFrame.Tx, x1 = q.ToFrame.Tx + q.ToFrame.A * (q.U1 - q.U0);
    float y0 = q.ToFrame.Ty, y1 = q.ToFrame.Ty + q.ToFrame.D * (q.V1 - q.V0);
    // A mirrored quad has a negative scale, which swaps its edges.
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
                // Runs for a hidden clear too: the covering draw replaces the colours only, and
                // later masks need a zeroed stencil.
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

int Compositor::BandCount(int frameHeight) {
    // MT_RENDER_THREADS=1 draws on the calling thread only (measurements, debugging).
    static const int forced = [] {
        const char* env = std::getenv("MT_RENDER_THREADS");
        // Zero stands for an unset variable; text that is not a number gives 0 from atoi and is
        // raised to 1.
        return env ? std::max(1, std::atoi(env)) : 0;
    }();
    int bands = std::clamp(forced ? forced : BandWorkers::UsableCpus(), 1, kMaxBands);
    return std::min(bands, std::max(1, frameHeight / kMinBandRows));
}

void Compositor::Flush() {
    if (_commands.empty()) return;
    const int h = _fb.Height(), w = _fb.Width();
    const int bands = BandCount(h);
    if (bands == 1) {
        RunBand({0, 0, w, h});
    } else {
        // Horizontal bands are independent: every band replays the whole list inside itself,
        // so the order of drawing, and the result, are exactly those of one pass.
        struct Job {
            Compositor* Self;
            int Bands, W, H;
        } job{this, bands, w, h};
        // The job lives on this stack frame and the list is cleared right after, so Run must
        // return only once every band is done.
        BandWorkers::Instance().Run(
            bands,
            [](void* ctx, int b) {
                auto* j = static_cast<Job*>(ctx);
                // Neighbouring bands compute their shared edge with the same formula, so no row is
                // missed or drawn twice: 200 rows in 3 bands split at 66 and 133.
                j->Self->RunBand({0, j->H * b / j->Bands, j->W, j->H * (b + 1) / j->Bands});
            },
            &job);
    }
    _commands.clear();
}

// Replaces the previous clip rather than narrowing it, and cuts it to the frame's size at this
// moment.
void Compositor::SetClip(const IntRect& clip) { _clip = clip.Intersect({0, 0, _fb.Width(), _fb.Height()}); }

void Compositor::ResetClip() { _clip = {0, 0, _fb.Width(), _fb.Height()}; }

void Compositor::Draw(const DrawQuad& q, std::shared_ptr<const Texture> keep) {
    if (q.A <= 0.0f || !q.Tex) return;
    if (q.Radial && q.RadialAmount <= 0.0f) return;
    ++_quads;
    if (_deferred) {
        // A background that covers the frame makes the clear before it pointless.
        if (CoversFrame(q)) {
            // Masks leave the colours alone, so the search steps over them. The first other
            // command decides: a clear loses its colour fill, anything else ends the search.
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
    const Shade shade = Shade::Of(q.R, q.G, q.B, q.A, q.Grey);
    if (shade.Plain || q.Tex->Solid || !ShadeOnce(q, clip)) {
        DrawShaded(q, shade, clip);
        return;
    }
    // A sprite drawn much larger than its texture: shading each texel once and drawing the
    // result plainly gives the same pixels for a fraction of the work.
    thread_local Texture shaded;
    // Bands can get here at the same time, so each thread has its own scratch texture, whose
    // buffer is reused from quad to quad. The Opaque flag is not taken over: a tint with alpha
    // below 1 would otherwise go through OpaqueCopy in DrawShaded.
    shaded.Width = q.Tex->Width;
    shaded.Height = q.Tex->Height;
    shaded.Pixels.resize(q.Tex->Pixels.size());
    ShadePixels(q.Tex->Pixels.data(), shaded.Pixels.data(), shaded.Pixels.size(), shade);
    DrawQuad plain = q;
    plain.Tex = &shaded;
    DrawShaded(plain, Shade{}, clip);
}

void Compositor::DrawShaded(const DrawQuad& q, const Shade& shade, const IntRect& clip) {
    const uint8_t* stencil = _fb.Stencil().data();
    const MaskMode mask = q.Mask;
    const bool radial = q.Radial && q.RadialAmount < 1.0f;
    const float sweep = q.RadialAmount * kTwoPi;
    Rasterizer raster(_fb);

    auto pass = [&](size_t si, float u, float v, float w, float h) {
        if (mask == MaskMode::VisibleInsideMask && !stencil[si]) return false;
        if (mask == MaskMode::VisibleOutsideMask && stencil[si]) return false;
        if (radial) {
            // The angle is taken around the region's centre, 0 at the top and growing clockwise
            // because v points down. With RadialAmount 0.5 the sweep is pi: the middle of the
            // right edge lies at pi / 2 and stays, that of the left edge gives -pi / 2, becomes 3
            // pi / 2 and is dropped.
            float ang = std::atan2(u - w * 0.5f, -(v - h * 0.5f));
            if (ang < 0) ang += kTwoPi;
            if (ang > sweep) return false;
        }
        return true;
    };

    const bool axisAligned = !radial && q.AxisAligned();
    if (axisAligned && q.Tex->Solid && !q.Tex->Empty()) {
        // One colour (plain images, dimmers): shade it once.
        const uint32_t c = shade.Plain ? q.Tex->Pixels[0] : shade.Apply(q.Tex->Pixels[0]);
        if (!(c >> 24)) return;
        raster.Axis(q, clip, MaskedSpan<SpanSource::Solid>(mask, stencil, c, shade));
        return;
    }
    if (axisAligned) {
        if (mask == MaskMode::None && shade.Plain && q.Tex->Opaque) {
            raster.Axis(q, clip, OpaqueCopy{});
        } else if (shade.Plain) {
            raster.Axis(q, clip, MaskedSpan<SpanSource::Texels>(mask, stencil, 0, shade));
        } else {
            raster.Axis(q, clip, MaskedSpan<SpanSource::Shaded>(mask, stencil, 0, shade));
        }
        return;
    }
    if (!radial) {
        if (shade.Plain)
            raster.AffineSpans(q, clip, MaskedSpan<SpanSource::Texels>(mask, stencil, 0, shade));
        else
            raster.AffineSpans(q, clip, MaskedSpan<SpanSource::Shaded>(mask, stencil, 0, shade));
        return;
    }
    raster.Affine(q, clip, [&](uint32_t& d, size_t si, uint32_t s, float u, float v, float w, float h) {
        // Transparent texels go first, which spares them the arctangent in pass.
        if (!(s >> 24) || !pass(si, u, v, w, h)) return;
        Over(d, shade.Plain ? s : shade.Apply(s));
    });
}

void Compositor::WriteMask(const DrawQuad& q, float alphaCutoff) {
    // Set while recording too, or a later ClearStencil would be dropped as needless.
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
    // The cutoff is truncated and the comparison is strict: 0.5 becomes 127, so alpha 128 marks
    // and 127 does not. A cutoff of 0 marks every texel that is not fully transparent, and 1 marks
    // none. Marks are only set here, so several masks add up until the stencil is cleared.
    uint32_t cutoff = static_cast<uint32_t>(std::clamp(alphaCutoff, 0.0f, 1.0f) * 255.0f);
    uint8_t* stencil = _fb.Stencil().data();
    Rasterizer raster(_fb);
    if (q.AxisAligned()) {
        raster.Axis(q, clip, PerPixel([stencil, cutoff](uint32_t&, uint32_t s, size_t si) {
                        if ((s >> 24) > cutoff) stencil[si] = 1;
                    }));
        return;
    }
    raster.Affine(q, clip, [&](uint32_t&, size_t si, uint32_t s, float, float, float, float) {
        if ((s >> 24) > cutoff) stencil[si] = 1;
    });
}

}  // namespace engine
