/*
 * Checks how objects sit in the tree and in space: changing parents, finding objects by type, path
 * or name, and laying out rectangles from anchors. Expected positions are worked out by hand from
 * the parent's placement and compared with a small tolerance, since rotation and scaling leave
 * rounding errors. Within a test the steps build on each other, so a value checked late depends on
 * each move or resize before it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/console.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Scene;
using engine::Vector2;
using engine::Vector3;

class Marker : public engine::Component {};
// Derived from Marker so that a lookup by the base type can be shown to find it as well.
class Special : public Marker {};

// Allows a difference of 0.001 on each axis. The label tells the calls apart, because a failure is
// reported at a line in this helper and not at the caller.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override { Scene::SetCurrent(&_scene); }
    void TearDown() override {
        _scene.Reset();
        Scene::SetCurrent(nullptr);
    }
    Scene _scene{"Test"};
};

TEST_F(HierarchyTest, ParentingKeepsWorldOrLocalPlacementAsAsked) {
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform()->SetLocalPosition({10, 20, 0});
    parent->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    parent->GetTransform()->SetLocalScale({2, 2, 1});

    GameObject* a = GameObject::Create("a");
    a->GetTransform()->SetLocalPosition({12, 20, 0});
    a->SetParent(parent, true);
    ExpectNear(a->GetTransform()->Position(), {12, 20, 0}, "world kept");
    // The world offset from the parent is (2, 0). Turned back by 90 degrees it is (0, -2), and
    // divided by the scale of 2 it is (0, -1).
    ExpectNear(a->GetTransform()->LocalPosition(), {0, -1, 0}, "local derived");  // rotated and scaled
    ExpectNear(a->GetTransform()->LossyScale(), {1, 1, 1}, "scale kept");
    ExpectNear(a->GetTransform()->EulerAngles(), {0, 0, 0}, "rotation kept");

    GameObject* b = GameObject::Create("b");
    b->GetTransform()->SetLocalPosition({1, 0, 0});
    b->SetParent(parent, false);
    ExpectNear(b->GetTransform()->LocalPosition(), {1, 0, 0}, "local kept");
    // Scaled by 2, the local (1, 0) becomes (2, 0); turned by 90 degrees it is (0, 2), and added
    // to the parent's (10, 20) it gives (10, 22).
    ExpectNear(b->GetTransform()->Position(), {10, 22, 0}, "world follows");

    // Moving the parent moves the children.
    parent->GetTransform()->SetPosition({0, 0, 0});
    ExpectNear(b->GetTransform()->Position(), {0, 2, 0}, "after parent moved");

    b->SetParent(nullptr, true);
    EXPECT_EQ(b->Parent(), nullptr);
    ExpectNear(b->GetTransform()->Position(), {0, 2, 0}, "back at root");

    // A parent cannot go under its own child.
    engine::ConsoleCapture capture;
    // a has been under parent since the first step, so accepting this would close a loop. The call
    // is refused, reports one error and leaves parent at the root.
    parent->SetParent(a);
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 1);
}

TEST_F(HierarchyTest, LookupsHonourInactiveObjectsAndPaths) {
    GameObject* root = GameObject::Create("UGUIRoot");
    GameObject* wnd = GameObject::Create("Wnd", root);
    GameObject* hidden = GameObject::Create("Hidden", wnd);
    GameObject* deep = GameObject::Create("Deep", hidden);
    hidden->SetActive(false);
    GameObject* cfg = GameObject::Create("Fixed/UIButtonCfg");
    wnd->AddComponent<Marker>();
    deep->AddComponent<Special>();

    // The only Special sits below the inactive Hidden, which the search skips unless true is
    // passed.
    EXPECT_EQ(root->GetComponentInChildren<Special>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Special>(true), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);  // Special is a Marker
    // The search begins at the object itself, so deep finds its own Special before the Marker on
    // Wnd.
    EXPECT_EQ(deep->GetComponentInParent<Marker>(), deep->GetComponent<Marker>());

    EXPECT_EQ(root->FindChild("Wnd/Hidden/Deep"), deep);  // inactive found by path
    EXPECT_EQ(root->FindChild("Wnd/Nope"), nullptr);
    EXPECT_EQ(root->FindInDescendants("Deep"), deep);
    EXPECT_EQ(root->GetTransform()->Find("Wnd/Hidden"), hidden->GetTransform());

    EXPECT_EQ(GameObject::Find("Wnd"), wnd);
    EXPECT_EQ(GameObject::Find("UGUIRoot/Wnd"), wnd);
    EXPECT_EQ(GameObject::Find("Deep"), nullptr);           // scene-wide search sees active objects only
    EXPECT_EQ(GameObject::Find("Fixed/UIButtonCfg"), cfg);  // a name with a slash
    EXPECT_EQ(GameObject::Find(""), nullptr);

    // Hidden is the only child so far, so this changes nothing. Second is then appended at index
    // 1, and moving it to 0 puts it in front.
    hidden->GetTransform()->SetAsFirstSibling();
    GameObject* second = GameObject::Create("Second", wnd);
    EXPECT_EQ(second->GetSiblingIndex(), 1);
    second->GetTransform()->SetSiblingIndex(0);
    EXPECT_EQ(wnd->GetChild(0), second);
}

TEST_F(HierarchyTest, RectTransformsFollowAnchorsAndTheParentRect) {
    GameObject* canvas = GameObject::Create("Canvas");
    auto* crt = canvas->AddComponent<RectTransform>();
    // With the pivot in the centre, the canvas spans (-100, -50) to (100, 50) in its own space;
    // the numbers below build on that.
    crt->SetSizeDelta({200, 100});

    GameObject* fill = GameObject::Create("Fill", canvas);
    auto* frt = fill->AddComponent<RectTransform>();
    frt->SetAnchors({0, 0}, {1, 1});
    frt->SetSizeDelta({-20, -20});
    // Stretched over the whole parent and 20 smaller each way, it is 200 - 20 by 100 - 20. Its
    // centre pivot puts the lower left at (-90, -40).
    EXPECT_EQ(frt->GetRect(), engine::Rect(-90, -40, 180, 80));

    GameObject* corner = GameObject::Create("Corner", canvas);
    auto* rrt = corner->AddComponent<RectTransform>();
    rrt->SetAnchors({1, 1}, {1, 1});
    rrt->SetPivot({1, 1});
    rrt->SetSizeDelta({30, 10});
    rrt->SetAnchoredPosition({-5, -5});
    // The anchor is the parent's top right, (100, 50), and adding (-5, -5) gives (95, 45). It is
    // the pivot that is placed there, so the size of the rectangle has no influence.
    ExpectNear(corner->GetTransform()->LocalPosition(), {95, 45, 0}, "top right");

    // The parent grows: stretched and anchored children follow.
    crt->SetSizeDelta({400, 100});
    // Now 400 - 20 wide: the size is derived from the parent's rectangle, so nothing has to be set
    // on the child. The right edge has moved to 200, which puts the corner at 195.
    EXPECT_EQ(frt->Size(), Vector2(380, 80));
    ExpectNear(corner->GetTransform()->LocalPosition(), {195, 45, 0}, "after resize");

    // Placing the transform directly moves the anchored position with it.
    corner->GetTransform()->SetLocalPosition({100, 0, 3});
    // The anchor is at (200, 50) by now, so the anchored position is (100 - 200, 0 - 50). Depth
    // has no part in anchoring and is kept as given.
    EXPECT_EQ(rrt->AnchoredPosition(), Vector2(-100, -50));
    EXPECT_EQ(corner->GetTransform()->LocalPosition().z, 3.0f);

    // Offsets and world corners under a scaled parent.
    frt->SetOffsetMin({5, 5});
    frt->SetOffsetMax({-5, -5});
    // An inset of 5 on each side takes 10 off both 400 and 100.
    EXPECT_EQ(frt->Size(), Vector2(390, 90));
    canvas->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    Vector3 corners[4];
    frt->GetWorldCorners(corners);
    // Half of 390 by 90 is (195, 45), and the canvas scale of 0.5 halves that again to (97.5,
    // 22.5). Index 0 is the lower left corner and index 2 the one opposite.
    ExpectNear(corners[0], {-97.5f, -22.5f, 0}, "lower left");
    ExpectNear(corners[2], {97.5f, 22.5f, 0}, "upper right");
    EXPECT_TRUE(frt->ContainsWorldPoint({97, 22, 0}));
    EXPECT_FALSE(frt->ContainsWorldPoint({99, 0, 0}));
}

}  // namespace
