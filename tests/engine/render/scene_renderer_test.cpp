/*
 * Draws tiny scenes of flat colours into a 100 x 100 frame and checks single pixels to learn which
 * object ended up on top. The fixture's Add helpers create cameras, sprites, canvases and images
 * that fill the screen unless told otherwise, and Render ticks the scene, draws it and reads one
 * pixel. The scene, frame buffer and renderer last for a whole test, so a test can change an
 * object between frames and see whether the next frame follows. One test skips drawing and checks
 * the mapping between screen points and rects instead.
 */
#include "engine/render/scene_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_group.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/image.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/rect_transform_utility.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"
#include "render_test_util.h"

namespace engine {
namespace {

// Colours are in ARGB order with full alpha, because PixelAt forces the alpha byte to 255 before
// the comparison.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
// Opaque black, the same as the background colour AddCamera sets, so it means that nothing was
// drawn at the pixel.
constexpr uint32_t kClear = 0xFF000000u;

// GoogleTest makes a new fixture for each test, so no frame or renderer state passes from one test
// to the next.
class SceneRendererTest : public testing::SceneTest {
protected:
    // A 100 x 100 screen seen by an orthographic camera of size 0.5: one world unit is the screen.
    Camera* AddCamera(float depth = 0, int mask = -1, CameraClearFlags clear = CameraClearFlags::SolidColor) {
        GameObject* go = GameObject::Create("Camera");
        auto* cam = go->AddComponent<Camera>();
        cam->OrthographicSize = 0.5f;
        // The default mask of -1 has all bits set, so such a camera draws every layer.
        cam->Depth = depth;
        cam->CullingMask = mask;
        cam->ClearFlags = clear;
        cam->BackgroundColor = Color::Black();
        return cam;
    }
    // The sprite has 100 texels at 100 per unit, so at scale 1 it is one unit wide and fills the
    // camera's view.
    SpriteRenderer* AddSprite(uint32_t color, int order, Vector3 pos = {}, float scale = 1, int layer = 0) {
        GameObject* go = GameObject::Create("Sprite");
        go->GetTransform()->SetLocalPosition(pos);
        go->GetTransform()->SetLocalScale({scale, scale, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->SetSprite(testing::SolidSprite(color));
        sr->SortingOrder = order;
        sr->Layer = layer;
        return sr;
    }
    // The camera argument also picks the mode: none gives an overlay, any other a canvas drawn by
    // that camera.
    Canvas* AddCanvas(int order, Camera* cam = nullptr) {
        GameObject* go = GameObject::Create("Canvas");
        auto* c = go->AddComponent<Canvas>();
        c->Mode = cam ? RenderMode::ScreenSpaceCamera : RenderMode::ScreenSpaceOverlay;
        c->WorldCamera = cam;
        c->SortingOrder = order;
        return c;
    }
    // With a size delta of zero the rect is exactly the anchored part of the parent, so {0, 0} to
    // {0.5, 1} is its left half. The alpha byte of argb is not used.
    Image* AddImage(GameObject* parent, uint32_t argb, Vector2 anchorMin = {0, 0},
                    Vector2 anchorMax = {1, 1}) {
        GameObject* go = GameObject::Create("Image", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetSizeDelta({0, 0});
        auto* img = go->AddComponent<Image>();
        img->SetColor(Color::FromBytes((argb >> 16) & 255, (argb >> 8) & 255, argb & 255));
        return img;
    }
    // Ticks before drawing so that what was added or changed since the last frame is in place. x
    // and y count from the lower-left corner, and the default is the middle of the screen.
    uint32_t Render(int x = 50, int y = 50) {
        _scene.Tick();
        _renderer.Render(_fb);
        return testing::PixelAt(_fb, x, y);
    }
    FrameBuffer _fb{100, 100};
    SceneRenderer _renderer;
};

TEST_F(SceneRendererTest, SpritesDrawBySortingOrderNotCreationOrder) {
    AddCamera();
    // Blue comes first but has the higher order, so drawing in creation order would leave red on
    // top.
    AddSprite(kBlue, 5);
    AddSprite(kRed, 1);
    EXPECT_EQ(Render(), kBlue);
    AddSprite(kGreen, 5);  // same order: the later one draws on top
    EXPECT_EQ(Render(), kGreen);
}

TEST_F(SceneRendererTest, CanvasesAndSpritesShareTheCameraOrderAndOverlaysCoverAll) {
    Camera* cam = AddCamera();
    AddSprite(kRed, 5);
    Canvas* below = AddCanvas(1, cam);
    AddImage(below->GetGameObject(), kBlue);
    EXPECT_EQ(Render(), kRed) << "camera canvas of order 1 lies under a sprite of order 5";
    // Changed on the live canvas, so the renderer must pick up the order anew in the next frame.
    below->SortingOrder = 9;
    EXPECT_EQ(Render(), kBlue);
    Canvas* overlay = AddCanvas(-100);
    // Covers the left half only: pixel 25 shows the overlay and pixel 75 what lies beneath it in
    // the same scene.
    AddImage(overlay->GetGameObject(), kGreen, {0, 0}, {0.5f, 1});
    EXPECT_EQ(Render(25, 50), kGreen) << "overlays draw after every camera, whatever their order";
    EXPECT_EQ(Render(75, 50), kBlue);
    overlay->SetEnabled(false);
    EXPECT_EQ(Render(25, 50), kBlue) << "a disabled canvas draws nothing";
}

TEST_F(SceneRendererTest, CamerasDrawByDepthAndCullingMask) {
    // The first camera draws layer 0 only and the second layer 5 only, so each sprite reaches the
    // frame through one camera.
    AddCamera(0, 1 << 0);
    AddCamera(10, 1 << 5, CameraClearFlags::Depth);
    AddSprite(kRed, 0, {}, 1, 5);     // window layer: drawn by the second camera
    AddSprite(kBlue, 100, {}, 1, 0);  // a high order does not lift it over a later camera
    EXPECT_EQ(Render(), kRed);
}

TEST_F(SceneRendererTest, MasksTransparencyGroupsAndRectMasksLimitDrawing) {
    AddCamera();
    // A mask over the left half of the screen; an inside and an outside sprite fill the screen.
    GameObject* maskGo = GameObject::Create("Mask");
    // Half a unit wide and centred at -0.25, the mask runs from -0.5 to 0, which is pixels 0 to
    // 49.
    maskGo->GetTransform()->SetLocalPosition({-0.25f, 0, 0});
    maskGo->GetTransform()->SetLocalScale({0.5f, 1, 1});
    maskGo->AddComponent<SpriteMask>()->SetSprite(testing::SolidSprite(kWhite));
    AddSprite(kRed, 1)->MaskInteraction = MaskMode::VisibleInsideMask;
    EXPECT_EQ(Render(25, 50), kRed);
    EXPECT_EQ(Render(75, 50), kClear);
    // With both sprites present the two halves must differ: red where the mask is, blue where it
    // is not.
    AddSprite(kBlue, 2)->MaskInteraction = MaskMode::VisibleOutsideMask;
    EXPECT_EQ(Render(25, 50), kRed);
    EXPECT_EQ(Render(75, 50), kBlue);

    // A mask that goes away leaves nothing behind in the next frame, whichever camera clears.
    maskGo->SetActive(false);
    // With no mask the outside sprite shows everywhere. Mask data kept from the last frame would
    // still give red here.
    EXPECT_EQ(Render(25, 50), kBlue);
    // This camera clears depth only and draws the same objects again, so the mask must also be
    // right for a second camera in the frame.
    AddCamera(5, -1, CameraClearFlags::Depth);
    maskGo->SetActive(true);
    EXPECT_EQ(Render(25, 50), kRed);
    maskGo->SetActive(false);
    EXPECT_EQ(Render(25, 50), kBlue);
    // Needed for the last check, which expects the red inside sprite to reappear under the faded
    // panel.
    maskGo->SetActive(true);

    Canvas* canvas = AddCanvas(0);
    GameObject* panel = GameObject::Create("Panel", canvas->GetGameObject());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0.5f, 1});
    rt->SetSizeDelta({0, 0});
    panel->AddComponent<RectMask2D>();
    // Without clipping, the image would reach the right edge of the screen and turn pixel 75
    // green.
    AddImage(panel, kGreen, {0, 0}, {2, 1});  // twice the panel's width, clipped to it
    EXPECT_EQ(Render(25, 50), kGreen);
    EXPECT_EQ(Render(75, 50), kBlue);
    auto* group = panel->AddComponent<CanvasGroup>();
    // Hides the image through its parent; the image's own colour is unchanged.
    group->Alpha = 0;
    EXPECT_EQ(Render(25, 50), kRed);
}

TEST_F(SceneRendererTest, NestedCanvasWithItsOwnOrderFadesAndSortsWithItsWindow) {
    Camera* cam = AddCamera();
    Canvas* window = AddCanvas(10, cam);
    AddImage(window->GetGameObject(), kBlue);
    GameObject* effect = GameObject::Create("Effect", window->GetGameObject());
    effect->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    auto* nested = effect->AddComponent<Canvas>();
    // Lets the nested canvas sort by its own order, which the two checks below move to either side
    // of the window's 10.
    nested->OverrideSorting = true;
    nested->SortingOrder = 5;  // below its own window's order
    AddImage(effect, kRed, {0, 0}, {0.5f, 1});
    EXPECT_EQ(Render(25, 50), kBlue) << "its own order puts it under the window";
    nested->SortingOrder = 15;
    EXPECT_EQ(Render(25, 50), kRed);
    // Set on the window, not on the nested canvas. Black at the pixel means that both the blue
    // image and the red one have gone.
    window->GetGameObject()->AddComponent<CanvasGroup>()->Alpha = 0;
    EXPECT_EQ(Render(25, 50), kClear) << "the window's fade reaches it";
}

TEST_F(SceneRendererTest, ScreenPointsMapIntoRectsOfOverlayAndCameraCanvases) {
    Camera* cam = AddCamera();
    cam->GetTransform()->SetLocalPosition({3, 4, -10});  // a camera away from the origin
    // Runs the same checks for an overlay, where the camera is null, and for a camera canvas. The
    // cast is needed because all entries of the braced list must have one type.
    for (Camera* c : {static_cast<Camera*>(nullptr), cam}) {
        Canvas* canvas = AddCanvas(0, c);
        Image* img = AddImage(canvas->GetGameObject(), kRed, {0.5f, 0.5f}, {1, 1});  // upper-right quarter
        _scene.Tick();
        RectTransform* rt = img->GetRectTransform();
        Vector2 local;
        // The rect covers pixels 50 to 100 both ways, so (75, 75) is its middle and maps to local
        // zero.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {75, 75}, c, local));
        EXPECT_NEAR(local.x, 0, 0.01f);
        EXPECT_NEAR(local.y, 0, 0.01f);
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {60, 90}, c));
        EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {40, 90}, c));
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        // Corner 2 is the upper right one, which must land on the screen's own corner. With the
        // camera at (3, 4), a conversion that ignored its position would miss.
        Vector2 s = RectTransformUtility::WorldToScreenPoint(c, corners[2]);
        EXPECT_NEAR(s.x, 100, 0.01f);
        EXPECT_NEAR(s.y, 100, 0.01f);
        // Removes the canvas at once, so the second pass starts without it.
        Object::DestroyImmediate(canvas->GetGameObject());
    }
}

TEST_F(SceneRendererTest, ScalerFitsTheDesignToTheScreen) {
    // Layout uses the device size and drawing uses the frame buffer, so both have to change. SetUp
    // puts the device back to 100 x 100 for the next test.
    Device::SetScreenSize(200, 400);
    _fb.Resize(200, 400);
    Canvas* canvas = AddCanvas(0);
    auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
    // Width and height both give a ratio of 2, so the expected factor does not depend on the match
    // value.
    scaler->ReferenceResolution = {100, 200};
    scaler->MatchWidthOrHeight = 0;
    // 50 x 50 design units at the lower-left corner: 100 x 100 pixels on this screen.
    Image* img = AddImage(canvas->GetGameObject(), kRed, {0, 0}, {0, 0});
    auto* rt = img->GetRectTransform();
    // Makes the rect grow up and right from the corner. With a centred pivot it would end at pixel
    // 50, and the check at 95 would fail.
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({50, 50});
    EXPECT_EQ(Render(95, 95), kRed);
    EXPECT_EQ(Render(105, 50), kClear);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
}

}  // namespace
}  // namespace engine
