#pragma once
// Small helpers for the drawing tests: a fresh scene per test, solid-colour sprites and frame
// sampling.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/device.h"
#include "engine/render/compositor.h"
#include "engine/render/sprite_library.h"
#include "engine/scene/scene.h"

namespace engine::testing {

inline std::string SourceDir() {
    const char* s = std::getenv("MT_SOURCE_DIR");
    return s ? s : ".";
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::SetCurrent(&_scene);
        Device::SetScreenSize(100, 100);
        SpriteLibrary::Instance().SetArtDir(SourceDir() + "/content/Art");
    }
    void TearDown() override {
        _scene.Reset();
        Scene::SetCurrent(nullptr);
    }
    Scene _scene{"Test"};
};

// A sprite of one colour, size x size texels, 100 texels per unit.
inline SpritePtr SolidSprite(uint32_t argb, int size = 100) {
    auto tex = std::make_shared<Texture>(size, size);
    std::fill(tex->Pixels.begin(), tex->Pixels.end(), argb);
    return Sprite::FromTexture("solid", tex);
}

// Pixel at (x, y) with y from the bottom of the frame, as screen positions are.
inline uint32_t PixelAt(const FrameBuffer& fb, int x, int yFromBottom) {
    return fb.Color().At(x, fb.Height() - 1 - yFromBottom) | 0xFF000000u;
}

}  // namespace engine::testing
