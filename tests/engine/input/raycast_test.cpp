/*
 * Checks which object lies topmost under a point, across canvases, siblings, clipping masks and
 * colliders in the scene. Each test builds a small layout on the 200 x 200 screen and asks for the
 * front hit at chosen pixels, so the expected names follow from the fractions given to the
 * elements.
 */
#include <gtest/gtest.h>

#include "engine/input/box_collider_2d.h"
#include "engine/input/physics_2d_raycaster.h"
#include "engine/render/canvas_group.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/scene/transform.h"
#include "input_test_util.h"

namespace engine {
namespace {

class RaycastTest : public testing::InputTest {};

TEST_F(RaycastTest, TopmostElementWinsAcrossCanvasesAndSiblings) {
    Camera* cam = AddCamera();
    // The window is created first but must still win, so the result comes from the sorting order
    // and not from the order of creation.
    Canvas* window = AddCanvas(2030, cam, "Window");
    Canvas* hud = AddCanvas(10, cam, "Hud");
    AddElement(hud->GetGameObject(), "HudButton");
    EXPECT_EQ(TopAt(50, 50), "HudButton");
    GameObject* panel = AddElement(window->GetGameObject(), "Panel", 0, 0, 0.5f, 1);
    EXPECT_EQ(TopAt(50, 50), "Panel") << "the higher sorting order lies on top";
    EXPECT_EQ(TopAt(150, 50), "HudButton");
    AddElement(panel, "Child");
    // This covers x 0 to 50. At 80 only the panel and its child are hit; at 20 the later sibling
    // also beats the child of the earlier one.
    AddElement(window->GetGameObject(), "LaterSibling", 0, 0, 0.25f, 1);
    EXPECT_EQ(TopAt(80, 50), "Child") << "children lie over their parent";
    EXPECT_EQ(TopAt(20, 50), "LaterSibling") << "later siblings lie over earlier ones";
    // Its order is the lowest of the three, yet it wins because overlays come before camera
    // canvases. The bar covers y 180 to 200.
    Canvas* overlay = AddCanvas(-5, nullptr, "Overlay");
    AddElement(overlay->GetGameObject(), "OverlayBar", 0, 0.9f, 1, 1);
    EXPECT_EQ(TopAt(20, 195), "OverlayBar") << "overlays lie over camera canvases";
}

TEST_F(RaycastTest, SwitchedOffInputFallsThroughToWhatLiesBelow) {
    Canvas* low = AddCanvas(1, nullptr, "Low");
    AddElement(low->GetGameObject(), "Below");
    Canvas* top = AddCanvas(2, nullptr, "Top");
    GameObject* el = AddElement(top->GetGameObject(), "Above");
    EXPECT_EQ(TopAt(50, 50), "Above");

    // Each switch is turned back on before the next is tried, so every check depends on one switch
    // alone.
    top->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(TopAt(50, 50), "Below") << "a window without input lets the pointer through";
    top->GetComponent<GraphicRaycaster>()->SetEnabled(true);

    el->GetComponent<Image>()->RaycastTarget = false;
    EXPECT_EQ(TopAt(50, 50), "Below");
    el->GetComponent<Image>()->RaycastTarget = true;

    auto* group = top->GetGameObject()->AddComponent<CanvasGroup>();
    group->BlocksRaycasts = false;
    EXPECT_EQ(TopAt(50, 50), "Below");
    group->BlocksRaycasts = true;

    el->SetActive(false);
    EXPECT_EQ(TopAt(50, 50), "Below");
    el->SetActive(true);
    top->SetEnabled(false);
    EXPECT_EQ(TopAt(50, 50), "Below") << "a disabled canvas takes no input";
}

TEST_F(RaycastTest, ClippedPartsOfAScrollAreaTakeNoInput) {
    Canvas* c = AddCanvas(0);
    GameObject* view = AddElement(c->GetGameObject(), "Viewport", 0, 0, 0.5f, 1);
    view->GetComponent<Image>()->RaycastTarget = false;
    view->AddComponent<RectMask2D>();
    // The viewport is 100 pixels wide and the item twice that, reaching x 200. Pixel 150 is inside
    // the item but outside the mask.
    AddElement(view, "Item", 0, 0, 2, 1);  // runs past the viewport's right edge
    EXPECT_EQ(TopAt(50, 50), "Item");
    EXPECT_EQ(TopAt(150, 50), "-");
}

TEST_F(RaycastTest, SceneReceiversComeAfterTheInterface) {
    Camera* cam = AddCamera();
    cam->GetGameObject()->AddComponent<Physics2DRaycaster>();
    GameObject* board = GameObject::Create("Board");
    board->GetTransform()->SetLocalPosition({-0.5f, 0, 0});
    // At 100 pixels per unit, a centre at -0.5 is pixel 50 and a width of 1 covers 0 to 100; the
    // height of 2 fills the screen.
    board->AddComponent<BoxCollider2D>()->Size = {1, 2};  // the left half of the screen
    EXPECT_EQ(TopAt(50, 100), "Board");
    EXPECT_EQ(TopAt(150, 100), "-");
    Canvas* hud = AddCanvas(0, cam);
    // Covers y 160 to 200. At 190 both the bar and the board lie under the pointer and the
    // interface wins; at 100 only the board is there.
    AddElement(hud->GetGameObject(), "Hud", 0, 0.8f, 1, 1);
    EXPECT_EQ(TopAt(50, 190), "Hud");
    EXPECT_EQ(TopAt(50, 100), "Board");
}

}  // namespace
}  // namespace engine
