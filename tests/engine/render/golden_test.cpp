// The reference scenes against golden images. The comparison works on 8 x 8 blocks with a wide
// tolerance: it catches a renderer that draws in the wrong place, order or clip, or not at all,
// not a retouched colour. After a deliberate change of the art, MT_UPDATE_GOLDENS=1 rewrites the
// goldens; MT_SCREENSHOT_DIR=<dir> also writes full-size screenshots of the scenes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/device.h"
#include "engine/render/compositor.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_library.h"
#include "engine/scene/scene.h"
#include "reference_scene.h"

namespace engine {
namespace {

std::string SourceDir() {
    const char* s = std::getenv("MT_SOURCE_DIR");
    return s ? s : ".";
}

Texture RenderReference(bool popup, int w, int h) {
    Scene scene("Reference");
    Scene::SetCurrent(&scene);
    Device::SetScreenSize(w, h);
    SpriteLibrary::Instance().SetArtDir(SourceDir() + "/content/Art");
    testing::ReferenceScene ref = testing::BuildReferenceScene(popup);
    scene.Tick();
    FrameBuffer fb(w, h);
    SceneRenderer renderer;
    renderer.Render(fb);
    Texture out = fb.Color();
    scene.Reset();
    Scene::SetCurrent(nullptr);
    return out;
}

// Share of 8 x 8 blocks whose mean colour differs by more than the tolerance in any channel.
double BlockDifference(const Texture& a, const Texture& b, int tolerance) {
    if (a.Width != b.Width || a.Height != b.Height) return 1.0;
    int bad = 0, total = 0;
    for (int by = 0; by < a.Height; by += 8)
        for (int bx = 0; bx < a.Width; bx += 8) {
            long sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
            int n = 0;
            for (int y = by; y < std::min(by + 8, a.Height); ++y)
                for (int x = bx; x < std::min(bx + 8, a.Width); ++x, ++n)
                    for (int c = 0; c < 3; ++c) {
                        sa[c] += (a.At(x, y) >> (c * 8)) & 255;
                        sb[c] += (b.At(x, y) >> (c * 8)) & 255;
                    }
            ++total;
            for (int c = 0; c < 3; ++c)
                if (std::abs(sa[c] - sb[c]) > static_cast<long>(tolerance) * n) {
                    ++bad;
                    break;
                }
        }
    return total ? static_cast<double>(bad) / total : 1.0;
}

struct GoldenCase {
    const char* Name;
    bool Popup;
};

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MatchesGolden) {
    const GoldenCase& gc = GetParam();
    Texture frame = RenderReference(gc.Popup, 360, 640);
    std::string golden = SourceDir() + "/tests/engine/render/golden/" + gc.Name + ".png";
    if (const char* dir = std::getenv("MT_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(SavePng(RenderReference(gc.Popup, 720, 1280), std::string(dir) + "/" + gc.Name + ".png"));
    }
    if (std::getenv("MT_UPDATE_GOLDENS")) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(SavePng(frame, golden));
    }
    Texture expected = LoadPng(golden);
    ASSERT_FALSE(expected.Empty()) << "missing golden " << golden << " (MT_UPDATE_GOLDENS=1 writes it)";
    double diff = BlockDifference(frame, expected, 40);
    if (diff > 0.03)
        SavePng(frame,
                (std::filesystem::temp_directory_path() / (std::string(gc.Name) + "_actual.png")).string());
    EXPECT_LE(diff, 0.03) << gc.Name << ": " << diff * 100 << "% of blocks differ";
}

INSTANTIATE_TEST_SUITE_P(Reference, GoldenTest,
                         ::testing::Values(GoldenCase{"level", false}, GoldenCase{"level_popup", true}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(GoldenCompare, FlagsAMissingLayerButNotASlightTint) {
    Texture a = RenderReference(false, 360, 640);
    Texture tinted = a;
    for (auto& p : tinted.Pixels) p = (p & 0xFFFFFF00u) | std::min<uint32_t>(255, (p & 255) + 12);
    EXPECT_LE(BlockDifference(a, tinted, 40), 0.0);
    Texture blank(a.Width, a.Height);
    EXPECT_GT(BlockDifference(a, blank, 40), 0.5);
}

// Every packaged sprite on one sheet, for looking the art over (written only on request).
TEST(ArtSheet, WrittenWithTheScreenshots) {
    const char* dir = std::getenv("MT_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    SpriteLibrary lib;
    lib.SetArtDir(SourceDir() + "/content/Art");
    // Lay the sprites out first, so the sheet is as tall as the art needs.
    struct Placed {
        SpritePtr Sprite;
        float Scale;
        int X, Y;
    };
    std::vector<Placed> placed;
    int x = 12, y = 12, rowH = 0;
    for (const auto& atlas : lib.AtlasNames())
        for (const auto& name : lib.SpriteNames(atlas)) {
            SpritePtr s = lib.Get(atlas + "/" + name);
            float scale = std::min(1.0f, 96.0f / std::max(s->W, s->H));
            int w = static_cast<int>(s->W * scale), h = static_cast<int>(s->H * scale);
            if (x + w > 708) {
                x = 12;
                y += rowH + 10;
                rowH = 0;
            }
            placed.push_back({s, scale, x, y});
            x += w + 10;
            rowH = std::max(rowH, h);
        }
    FrameBuffer fb(720, y + rowH + 12);
    Compositor c(fb);
    c.Clear(0xFF2B2350u);
    for (const Placed& p : placed) {
        DrawQuad q;
        q.Tex = p.Sprite->Tex.get();
        q.U0 = p.Sprite->X;
        q.V0 = p.Sprite->Y;
        q.U1 = p.Sprite->X + p.Sprite->W;
        q.V1 = p.Sprite->Y + p.Sprite->H;
        q.ToFrame.A = q.ToFrame.D = p.Scale;
        q.ToFrame.Tx = static_cast<float>(p.X);
        q.ToFrame.Ty = static_cast<float>(p.Y);
        c.Draw(q);
    }
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(SavePng(fb.Color(), std::string(dir) + "/art.png"));
}

}  // namespace
}  // namespace engine
