/*
 * Sets a screen size, builds a small scene with one adapter in it and checks the numbers the
 * adapter writes into its camera, canvas scaler, transform or anchors. Screen size, safe area and
 * the scene are global, so each test sets them before its components wake. Some adapters act when
 * their object is enabled, others only once the scene ticks, and the tests drive each kind
 * accordingly.
 */
#include <gtest/gtest.h>

#include "engine/core/device.h"
#include "engine/render/camera.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "ui/adapt/camera_adapter.h"
#include "ui/adapt/canvas_adapter.h"
#include "ui/adapt/full_screen_sprite.h"
#include "ui/adapt/ui_safe_area.h"

namespace ui {
namespace {

class ScreenAdaptTest : public ::testing::Test {
protected:
    // These values are static and outlive a test; without the reset the next one would start with
    // a foreign screen or safe area.
    void TearDown() override {
        engine::Scene::Current().Reset();
        engine::Device::SetScreenSize(720, 1280);
        engine::Device::SetSafeArea({});
        UISafeArea::S_ApplyOnAllPlatforms = false;
    }
};

TEST_F(ScreenAdaptTest, OrthographicCameraKeepsTheDesignWidth) {
    struct Case {
        int W, H;
        float Size;
    };
    // The design width of 720 is 7.2 units, half of it 3.6, and the size is that half times height
    // over width: 3.6 * 2340 / 1080 = 7.8, and 3.6 * 2048 / 1536 = 4.8.
    for (const Case& c : {Case{1080, 2340, 7.8f}, Case{720, 1280, 6.4f}, Case{1536, 2048, 4.8f}}) {
        SCOPED_TRACE(c.W);
        engine::Device::SetScreenSize(c.W, c.H);
        auto* go = engine::GameObject::Create("Cam");
        // Inactive while it is put together, so the adapter is not enabled before the object is
        // complete.
        go->SetActive(false);
        auto* cam = go->AddComponent<engine::Camera>();
        go->AddComponent<CameraAdapter>();
        go->SetActive(true);  // adapts when enabled
        EXPECT_NEAR(cam->OrthographicSize, c.Size, 1e-3f);
        engine::Object::DestroyImmediate(go);
    }
}

TEST_F(ScreenAdaptTest, PerspectiveFullNarrowsOnlyOnWideScreens) {
    engine::Device::SetScreenSize(1080, 2340);
    auto* go = engine::GameObject::Create("Cam");
    go->SetActive(false);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->Orthographic = false;
    cam->FieldOfView = 60.0f;
    auto* adapter = go->AddComponent<CameraAdapter>();
    go->SetActive(true);
    EXPECT_FLOAT_EQ(cam->FieldOfView, 60.0f);  // narrower than the design: unchanged
    engine::Device::SetScreenSize(1280, 1280);
    adapter->Reposition();
    // At the design's proportions a height of 1280 scaled by 1280 / 720 gives 2275.6, which is
    // 995.6 over the real height, or 0.778 of it. That share is taken off the angle: 60 * 0.222 is
    // about 13.3 degrees.
    EXPECT_NEAR(cam->FieldOfView, 60.0f * (1.0f - (1280.0f * 1280.0f / 720.0f - 1280.0f) / 1280.0f), 1e-3f);
    engine::Device::SetScreenSize(1080, 2340);
    adapter->Reposition();  // from the remembered field of view, not the changed one
    EXPECT_FLOAT_EQ(cam->FieldOfView, 60.0f);
}

TEST_F(ScreenAdaptTest, CanvasMatchesWidthOnPortraitScreens) {
    for (auto [w, h, match] : {std::tuple{1080, 2340, 0.0f}, std::tuple{1920, 1080, 1.0f}}) {
        engine::Device::SetScreenSize(w, h);
        auto* go = engine::GameObject::Create("Canvas");
        auto* scaler = go->AddComponent<engine::CanvasScaler>();
        // Neither of the expected values, so the check passes only if the adapter has written one.
        scaler->MatchWidthOrHeight = 0.5f;
        go->AddComponent<CanvasAdapter>();
        engine::Scene::Current().Tick();  // Start
        EXPECT_EQ(scaler->MatchWidthOrHeight, match) << w;
        engine::Object::DestroyImmediate(go);
    }
}

TEST_F(ScreenAdaptTest, BackgroundCoversTheViewOneFrameAfterStart) {
    engine::Device::SetScreenSize(1080, 2340);
    auto* camGo = engine::GameObject::Create("Cam");
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->OrthographicSize = 7.8f;
    auto* bg = engine::GameObject::Create("Bg");
    bg->GetTransform()->SetPosition({3, 4, 0});
    auto* fit = bg->AddComponent<FullScreenSprite>();
    engine::Scene::Current().Tick();  // starts
    // The first tick only starts the component; the scale is still untouched. The fit shows after
    // the ticks that follow.
    EXPECT_EQ(bg->GetTransform()->LocalScale(), engine::Vector3(1, 1, 1));
    engine::Scene::Current().Tick();
    engine::Scene::Current().Tick();
    // A tall screen: the height decides, the sides are cut.
    float factor = 2.0f * 7.8f / 13.34f;
    EXPECT_NEAR(bg->GetTransform()->LocalScale().x, factor, 1e-4f);
    EXPECT_NEAR(bg->GetTransform()->LocalScale().y, factor, 1e-4f);
    EXPECT_EQ(bg->GetTransform()->LocalScale().z, 1.0f);  // stays invertible
    // The background began at (3, 4, 0) and has been moved to the camera's place at the origin.
    EXPECT_EQ(bg->GetTransform()->Position(), engine::Vector3(0, 0, 0));
    // What the scaled design picture spans covers the camera's whole view.
    const engine::Vector3 scale = bg->GetTransform()->LocalScale();
    // The width has room to spare: 7.5 * 1.169 is about 8.8 units against a view of 15.6 * 1080 /
    // 2340 = 7.2.
    EXPECT_GE(scale.x * fit->DesignWidth / 100.0f, 2.0f * cam->OrthographicSize * cam->Aspect());
    // The height fits exactly, so rounding may leave it a hair short; hence the tolerance.
    EXPECT_GE(scale.y * fit->DesignHeight / 100.0f, 2.0f * cam->OrthographicSize - 1e-4f);
    // A wide screen: the width decides.
    EXPECT_NEAR(fit->FactorFor({20, 10}, {7.5f, 13.34f}, 2.0f), 20.0f / 7.5f, 1e-5f);
}

TEST_F(ScreenAdaptTest, SafeAreaSetsThePanelAnchors) {
    engine::Device::SetScreenSize(1080, 2340);
    // Position first, then size: the area runs from y 100 to 100 + 2140 = 2240, leaving 100 pixels
    // free at both ends.
    engine::Device::SetSafeArea({0, 100, 1080, 2140});
    auto* go = engine::GameObject::Create("Panel");
    go->SetActive(false);
    auto* rt = go->AddComponent<engine::RectTransform>();
    go->AddComponent<UISafeArea>();
    go->SetActive(true);
    EXPECT_EQ(rt->AnchorMin(), engine::Vector2(0.5f, 0.5f));  // not a phone with a safe area: untouched

    // Must be set before the second panel is enabled, since the anchors are written at that
    // moment.
    UISafeArea::S_ApplyOnAllPlatforms = true;
    auto* go2 = engine::GameObject::Create("Panel2");
    go2->SetActive(false);
    auto* rt2 = go2->AddComponent<engine::RectTransform>();
    go2->AddComponent<UISafeArea>();
    go2->SetActive(true);
    // Anchors are fractions of the screen: 100 / 2340 is about 0.043 and 2240 / 2340 about 0.957.
    // The safe area has the full width, so x runs from 0 to 1.
    EXPECT_NEAR(rt2->AnchorMin().y, 100.0f / 2340.0f, 1e-6f);
    EXPECT_NEAR(rt2->AnchorMax().y, 2240.0f / 2340.0f, 1e-6f);
    EXPECT_EQ(rt2->AnchorMin().x, 0.0f);
    EXPECT_EQ(rt2->AnchorMax().x, 1.0f);
}

}  // namespace
}  // namespace ui
