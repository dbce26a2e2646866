#include "engine/render/compositor.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/band_workers.h"

namespace engine {
namespace {

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

DrawQuad FullQuad(const Texture& t, float x, float y, float scale = 1) {
    DrawQuad q;
    q.Tex = &t;
    q.U1 = static_cast<float>(t.Width);
    q.V1 = static_cast<float>(t.Height);
    q.ToFrame.A = q.ToFrame.D = scale;
    q.ToFrame.Tx = x;
    q.ToFrame.Ty = y;
    return q;
}

void SetTint(DrawQuad& q, float r, float g, float b, float a, float grey) {
    q.R = r;
    q.G = g;
    q.B = b;
    q.A = a;
    q.Grey = grey;
}

// A random premultiplied texel from a linear congruential sequence.
uint32_t RandomTexel(uint32_t& seed) {
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    uint32_t a = next() >> 24, r = (next() >> 24) * a / 255, g = (next() >> 24) * a / 255,
             b = (next() >> 24) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

TEST(Compositor, BlendsTintsAndGreys) {
    struct Case {
        const char* Name;
        uint32_t Src;
        float R, G, B, A, Grey;
        int ExpR, ExpG, ExpB;
    };
    // Drawn over opaque blue (0, 0, 255).
    const std::vector<Case> cases = {
        {"opaque red", 0xFFFF0000u, 1, 1, 1, 1, 0, 255, 0, 0},
        {"half-transparent red", 0x80800000u, 1, 1, 1, 1, 0, 128, 0, 127},
        {"tint halves alpha", 0xFFFF0000u, 1, 1, 1, 0.5f, 0, 128, 0, 127},
        {"tint to green channel only", 0xFFFFFFFFu, 0, 1, 0, 1, 0, 0, 255, 0},
        {"full grey of red", 0xFFFF0000u, 1, 1, 1, 1, 1, 76, 76, 76},
        {"transparent texel leaves the frame", 0x00000000u, 1, 1, 1, 1, 0, 0, 0, 255},
    };
    for (const auto& c : cases) {
        FrameBuffer fb(8, 8);
        Compositor comp(fb);
        comp.Clear(0xFF0000FFu);
        Texture t(4, 4);
        std::fill(t.Pixels.begin(), t.Pixels.end(), c.Src);
        DrawQuad q = FullQuad(t, 2, 2);
        SetTint(q, c.R, c.G, c.B, c.A, c.Grey);
        comp.Draw(q);
        uint32_t p = fb.Color().At(3, 3);
        EXPECT_NEAR(Channel(p, 16), c.ExpR, 2) << c.Name;
        EXPECT_NEAR(Channel(p, 8), c.ExpG, 2) << c.Name;
        EXPECT_NEAR(Channel(p, 0), c.ExpB, 2) << c.Name;
        EXPECT_EQ(fb.Color().At(0, 0), 0xFF0000FFu) << c.Name << ": outside the quad";
    }
}

TEST(Compositor, MapsTexelsThroughScaleAndRotation) {
    // Four texels of distinct colours; quadrants must land where the transform puts them.
    Texture t(2, 2);
    t.Pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};  // TL red, TR green, BL blue, BR white
    FrameBuffer fb(20, 20);
    Compositor comp(fb);
    comp.Clear(0xFF000000u);
    comp.Draw(FullQuad(t, 0, 0, 5));  // 10 x 10 at the top-left
    EXPECT_EQ(fb.Color().At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(fb.Color().At(7, 2), 0xFF00FF00u);
    EXPECT_EQ(fb.Color().At(2, 7), 0xFF0000FFu);
    EXPECT_EQ(fb.Color().At(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(fb.Color().At(12, 12), 0xFF000000u);

    // A quarter turn clockwise about the frame origin, moved back into view: x' = -v, y' = u.
    comp.Clear(0xFF000000u);
    DrawQuad q = FullQuad(t, 0, 0);
    q.ToFrame = {0, 5, -5, 0, 20, 10};
    comp.Draw(q);
    EXPECT_EQ(fb.Color().At(17, 12), 0xFFFF0000u);  // top-left texel now at the top-right
    EXPECT_EQ(fb.Color().At(12, 12), 0xFF0000FFu);
    EXPECT_EQ(fb.Color().At(17, 17), 0xFF00FF00u);
}

TEST(Compositor, ClipStencilAndRadialFillLimitTheQuad) {
    Texture t(10, 10);
    std::fill(t.Pixels.begin(), t.Pixels.end(), 0xFFFFFFFFu);
    FrameBuffer fb(10, 10);
    Compositor comp(fb);

    comp.Clear(0xFF000000u);
    comp.SetClip({0, 0, 5, 10});
    comp.Draw(FullQuad(t, 0, 0));
    EXPECT_EQ(fb.Color().At(4, 5), 0xFFFFFFFFu);
    EXPECT_EQ(fb.Color().At(5, 5), 0xFF000000u);
    comp.ResetClip();

    // The mask covers the left half; inside and outside draw complementary halves.
    Texture half(5, 10);
    std::fill(half.Pixels.begin(), half.Pixels.end(), 0xFFFFFFFFu);
    for (MaskMode mode : {MaskMode::VisibleInsideMask, MaskMode::VisibleOutsideMask}) {
        comp.Clear(0xFF000000u);
        comp.WriteMask(FullQuad(half, 0, 0), 0.2f);
        DrawQuad q = FullQuad(t, 0, 0);
        q.Mask = mode;
        comp.Draw(q);
        bool inside = mode == MaskMode::VisibleInsideMask;
        EXPECT_EQ(fb.Color().At(2, 5), inside ? 0xFFFFFFFFu : 0xFF000000u);
        EXPECT_EQ(fb.Color().At(7, 5), inside ? 0xFF000000u : 0xFFFFFFFFu);
    }

    // A quarter of a radial fill is the quadrant clockwise from the top.
    comp.Clear(0xFF000000u);
    DrawQuad q = FullQuad(t, 0, 0);
    q.Radial = true;
    q.RadialAmount = 0.25f;
    comp.Draw(q);
    EXPECT_EQ(fb.Color().At(7, 2), 0xFFFFFFFFu);
    EXPECT_EQ(fb.Color().At(2, 2), 0xFF000000u);
    EXPECT_EQ(fb.Color().At(7, 7), 0xFF000000u);
}

// Spans are blended four texels at a time, tinted and greyed ones too, and enlarged sprites read
// each texel row once for several frame rows; every texel, the tail included, must come out as
// the one-pixel formula says, inside and outside a mask, drawn 1:1, enlarged or turned.
TEST(Compositor, WideSpansBlendLikeSinglePixels) {
    const int w = 23, h = 5;
    Texture t(w, h);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (auto& p : t.Pixels) p = RandomTexel(seed);
    // Runs of clear and of opaque texels, which the wide loop skips or copies.
    for (int i = 0; i < 8; ++i) {
        t.Pixels[static_cast<size_t>(i)] = 0;
        t.Pixels[static_cast<size_t>(8 + i)] |= 0xFF000000u;
        t.Pixels[static_cast<size_t>(8 + i)] &= 0xFFFF00FFu;  // still premultiplied once opaque
    }
    struct Tint {
        const char* Name;
        float R, G, B, A, Grey;
    };
    const Tint tints[] = {{"plain", 1, 1, 1, 1, 0},
                          {"coloured", 1, 0.5f, 0.25f, 1, 0},
                          {"coloured and faded", 0.8f, 0.5f, 0.3f, 0.7f, 0},
                          {"greyed and faded", 0.9f, 1, 0.6f, 0.8f, 0.6f}};
    struct Placement {
        const char* Name;
        Affine2D ToFrame;
        int FrameW, FrameH;
        // The texel under frame pixel (x, y).
        int (*TexelX)(int x, int y);
        int (*TexelY)(int x, int y);
    };
    const Placement placements[] = {
        {"1:1", {1, 0, 0, 1, 0, 0}, w, h, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {"enlarged 3x",
         {3, 0, 0, 3, 0, 0},
         w * 3,
         h * 3,
         [](int x, int) { return x / 3; },
         [](int, int y) { return y / 3; }},
        {"turned a quarter",
         {0, 1, -1, 0, static_cast<float>(h), 0},
         h,
         w,
         [](int, int y) { return y; },
         [](int x, int) { return h - 1 - x; }},
    };
    for (const Placement& pl : placements)
        for (const Tint& tint : tints)
            for (MaskMode mode :
                 {MaskMode::None, MaskMode::VisibleInsideMask, MaskMode::VisibleOutsideMask}) {
                FrameBuffer fb(pl.FrameW, pl.FrameH);
                Compositor comp(fb);
                for (auto& p : fb.Color().Pixels) p = 0xFF000000u | (next() >> 8);
                for (size_t i = 0; i < fb.Stencil().size(); ++i) fb.Stencil()[i] = (i % 3) == 0;
                std::vector<uint32_t> before = fb.Color().Pixels;
                DrawQuad q = FullQuad(t, 0, 0);
                q.ToFrame = pl.ToFrame;
                SetTint(q, tint.R, tint.G, tint.B, tint.A, tint.Grey);
                q.Mask = mode;
                comp.Draw(q);
                const Shade shade = Shade::Of(tint.R, tint.G, tint.B, tint.A, tint.Grey);
                for (int y = 0; y < pl.FrameH; ++y)
                    for (int x = 0; x < pl.FrameW; ++x) {
                        const size_t i = static_cast<size_t>(y) * pl.FrameW + x;
                        uint32_t s = t.At(pl.TexelX(x, y), pl.TexelY(x, y)), d = before[i];
                        if (!shade.Plain) s = shade.Apply(s);
                        bool on = fb.Stencil()[i] != 0;
                        bool drawn = mode == MaskMode::None || (mode == MaskMode::VisibleInsideMask) == on;
                        uint32_t expect = d;
                        if (drawn) {
                            uint32_t ia = 256 - (s >> 24);
                            expect = 0;
                            for (int sh = 0; sh < 32; sh += 8)
                                expect |= ((((d >> sh) & 255) * ia >> 8) + ((s >> sh) & 255)) << sh;
                        }
                        ASSERT_EQ(fb.Color().Pixels[i], expect)
                            << pl.Name << ", " << tint.Name << ", mask " << static_cast<int>(mode)
                            << ": pixel " << x << "," << y;
                    }
            }
}

// An opaque sprite drawn larger is copied texel by texel: every pixel shows the texel its centre
// falls on, whichever half of a texel a row starts on.
TEST(Compositor, OpaqueSpritesDrawnLargerCopyTheirTexels) {
    Texture t(9, 3);
    for (size_t i = 0; i < t.Pixels.size(); ++i)
        t.Pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0A0B0C);
    t.Opaque = true;
    struct Case {
        float Scale, Tx;
    };
    for (const Case& c : {Case{2, 0}, Case{2, -0.5f}, Case{2, 1.25f}, Case{3, 0}}) {
        FrameBuffer fb(24, 8);
        Compositor comp(fb);
        comp.Clear(0xFF123456u);
        DrawQuad q = FullQuad(t, c.Tx, 0);
        q.ToFrame.A = q.ToFrame.D = c.Scale;
        comp.Draw(q);
        for (int y = 0; y < fb.Height(); ++y)
            for (int x = 0; x < fb.Width(); ++x) {
                double u = (x + 0.5 - c.Tx) / c.Scale, v = (y + 0.5) / c.Scale;
                uint32_t expect = (u >= 0 && u < t.Width && v < t.Height)
                                      ? t.At(static_cast<int>(u), static_cast<int>(v))
                                      : 0xFF123456u;
                ASSERT_EQ(fb.Color().At(x, y), expect)
                    << "scale " << c.Scale << " offset " << c.Tx << ": pixel " << x << "," << y;
            }
    }
}

// Tint and grey four texels at a time give the bits of the one-texel formula.
TEST(Compositor, ShadingManyTexelsMatchesOne) {
    uint32_t seed = 777;
    std::vector<uint32_t> src(4099);
    for (auto& p : src) p = RandomTexel(seed);
    std::vector<uint32_t> out(src.size());
    for (float grey : {0.0f, 0.35f, 1.0f})
        for (float alpha : {1.0f, 0.55f}) {
            const Shade shade = Shade::Of(0.9f, 0.4f, 1.0f, alpha, grey);
            ShadePixels(src.data(), out.data(), src.size(), shade);
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(out[i], shade.Apply(src[i]))
                    << "texel " << i << " grey " << grey << " alpha " << alpha;
        }
}

TEST(Compositor, IgnoresDegenerateQuads) {
    FrameBuffer fb(10, 10);
    Compositor comp(fb);
    comp.Clear(0xFF000000u);
    Texture t(4, 4);
    std::fill(t.Pixels.begin(), t.Pixels.end(), 0xFFFFFFFFu);
    DrawQuad zero = FullQuad(t, 0, 0, 0);           // singular transform
    DrawQuad far = FullQuad(t, 1e9f, -1e9f, 1e6f);  // far outside
    DrawQuad none;                                  // no texture
    DrawQuad nan = FullQuad(t, std::nanf(""), 0);
    DrawQuad badRegion = FullQuad(t, 0, 0);
    badRegion.U0 = 100;
    badRegion.U1 = 200;  // beyond the texture
    DrawQuad nanTint = FullQuad(t, 0, 0);
    nanTint.A = std::nanf("");
    nanTint.R = std::nanf("");
    for (const DrawQuad* q : {&zero, &far, &none, &nan, &badRegion, &nanTint}) comp.Draw(*q);
    EXPECT_EQ(PackPremultiplied(std::nanf(""), 2, -1, std::nanf("")), 0u);
    for (uint32_t p : fb.Color().Pixels) EXPECT_EQ(p, 0xFF000000u);
}

// A process pinned to fewer CPUs draws in fewer bands, so one core is not shared by four.
TEST(Compositor, BandsFollowTheCpusTheProcessMayRunOn) {
    cpu_set_t saved;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(saved), &saved));
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE && cpus.size() < 2; ++i)
        if (CPU_ISSET(i, &saved)) cpus.push_back(i);
    const bool forced = std::getenv("MT_RENDER_THREADS") != nullptr;
    for (size_t n = 1; n <= cpus.size(); ++n) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(0, sched_setaffinity(0, sizeof(some), &some));
        EXPECT_EQ(static_cast<int>(n), BandWorkers::UsableCpus());
        if (!forced) {
            EXPECT_EQ(static_cast<int>(n), Compositor::BandCount(1280)) << n << " CPUs";
            EXPECT_EQ(1, Compositor::BandCount(100)) << "bands keep at least 64 rows";
        }
    }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(saved), &saved));
    if (!forced) {
        EXPECT_LE(Compositor::BandCount(1 << 20), 4);
    }
}

}  // namespace
}  // namespace engine
