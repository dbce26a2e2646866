/*
 * Checks helpers that create, change, move, copy and destroy scene objects while tolerating null
 * and objects already marked for destruction. The tests build small hierarchies in the current
 * scene, call the helpers and read the result back from the objects themselves. Destroy only marks
 * an object, so a test can still look at it afterwards, while the helpers already treat it as
 * gone.
 */
#include "framework/base/object_util.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"

namespace {

// Counts callbacks, which reveals repeated activation that the active flag alone would hide.
// Adding it to an active object already counts as one enable.
class Counter : public engine::Component {
public:
    int Enables = 0;
    int Disables = 0;
    void OnEnable() override { ++Enables; }
    void OnDisable() override { ++Disables; }
};

class ObjectUtilTest : public ::testing::Test {
protected:
    // The current scene is shared by all tests, so it is emptied to keep objects and names from
    // carrying over.
    void TearDown() override { engine::Scene::Current().Reset(); }
};

TEST_F(ObjectUtilTest, NullAndDyingObjectsAreIgnored) {
    // These four calls have nothing to compare; they pass by returning normally.
    fw::ObjectUtil::Destroy(nullptr);
    // The cast picks an overload, since SetActive also accepts a transform and a bare nullptr
    // would fit both.
    fw::ObjectUtil::SetActive(static_cast<engine::GameObject*>(nullptr), true);
    fw::ObjectUtil::SetParent(nullptr, nullptr);
    fw::ObjectUtil::SetLocalPosition(nullptr, engine::Vector3{1, 2, 3});
    EXPECT_EQ(fw::ObjectUtil::AddComponent<Counter>(nullptr), nullptr);
    EXPECT_EQ(fw::ObjectUtil::GetComponent<Counter>(nullptr), nullptr);
    EXPECT_TRUE(fw::ObjectUtil::GetComponentsInChildren<Counter>(nullptr).empty());

    engine::GameObject* go = engine::GameObject::Create("Dying");
    fw::ObjectUtil::Destroy(go);
    EXPECT_EQ(fw::ObjectUtil::AddComponent<Counter>(go), nullptr);
    fw::ObjectUtil::SetActive(go, false);
    // The flag is still true, so the request to deactivate the dying object was ignored.
    EXPECT_TRUE(go->ActiveSelf());
}

TEST_F(ObjectUtilTest, ActiveFlagChangesOnlyWhenItDiffers) {
    engine::GameObject* go = engine::GameObject::Create("Panel");
    Counter* counter = fw::ObjectUtil::AddComponent<Counter>(go);
    // The extra true asks for an existing component to be reused. Without it, as on the next line,
    // a second Counter is added beside the first.
    EXPECT_EQ(fw::ObjectUtil::AddComponent<Counter>(go, true), counter);  // the existing one
    EXPECT_NE(fw::ObjectUtil::AddComponent<Counter>(go), counter);

    // Each form of the call makes one real change and one repeat that must change nothing.
    fw::ObjectUtil::SetActive(go, true);
    fw::ObjectUtil::SetActive(go, false);
    fw::ObjectUtil::SetActive(go, false);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(counter->Disables, 1);
    fw::ObjectUtil::SetActive(go->GetTransform(), true);
    fw::ObjectUtil::SetActive(go->GetTransform(), true);
    EXPECT_TRUE(go->ActiveSelf());
    // One enable comes from adding the component and one from the reactivation; the repeated call
    // adds none.
    EXPECT_EQ(counter->Enables, 2);
    EXPECT_EQ(counter->Disables, 1);
}

TEST_F(ObjectUtilTest, ParentingKeepsLocalPlacementAndDetachKeepsTheWorldOne) {
    engine::GameObject* board = engine::GameObject::Create("Board");
    engine::GameObject* cell = engine::GameObject::Create("Cell");
    fw::ObjectUtil::SetLocalPosition(board->GetTransform(), engine::Vector3{100, 50, 0});
    fw::ObjectUtil::SetLocalPosition(cell->GetTransform(), engine::Vector3{10, 20, 0});

    // Attaching keeps the local position, so the world position shifts by the parent's: 10 + 100
    // and 20 + 50 give 110 and 70.
    fw::ObjectUtil::SetParent(cell->GetTransform(), board->GetTransform());
    EXPECT_EQ(cell->Parent(), board);
    EXPECT_EQ(cell->GetTransform()->LocalPosition(), (engine::Vector3{10, 20, 0}));
    EXPECT_EQ(cell->GetTransform()->Position(), (engine::Vector3{110, 70, 0}));

    // Detaching works the other way round: the world position of 110, 70 stays, so the cell does
    // not jump on screen.
    fw::ObjectUtil::SetParent(cell->GetTransform(), nullptr);
    EXPECT_EQ(cell->Parent(), nullptr);
    EXPECT_EQ(cell->GetTransform()->Position(), (engine::Vector3{110, 70, 0}));
    // Passing a null parent leaves an object named "NullParent" in the scene, yet Parent() above
    // still reports none.
    EXPECT_NE(engine::Scene::Current().Find("NullParent"), nullptr);
}

TEST_F(ObjectUtilTest, CloneCopiesTheHierarchyWithItsPlacementAndFlags) {
    engine::GameObject* board = engine::GameObject::Create("Board");
    engine::GameObject* cell = engine::GameObject::Create("Cell", board);
    engine::GameObject* mark = engine::GameObject::Create("Mark", cell);
    // Position, scale and the inactive child all differ from the defaults, so a copy that merely
    // created fresh objects would fail.
    fw::ObjectUtil::SetLocalPosition(cell->GetTransform(), engine::Vector3{10, 20, 0});
    fw::ObjectUtil::SetLocalScale(cell->GetTransform(), engine::Vector3{2, 2, 1});
    mark->SetActive(false);

    engine::GameObject* copy = fw::ObjectUtil::Clone(cell);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, cell);
    EXPECT_EQ(copy->Name(), "Cell");
    // Without a parent argument the copy lands at the top level, although its source sits under
    // the board.
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), (engine::Vector3{10, 20, 0}));
    EXPECT_EQ(copy->GetTransform()->LocalScale(), (engine::Vector3{2, 2, 1}));
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0)->Name(), "Mark");
    EXPECT_FALSE(copy->GetChild(0)->ActiveSelf());
    EXPECT_EQ(cell->ChildCount(), 1);  // the original keeps its own

    engine::GameObject* under = fw::ObjectUtil::Clone(mark, board);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->Parent(), board);

    // From here the board is refused both as a source and as a parent. The copy itself is still
    // alive, so the last null is due to the parent alone.
    fw::ObjectUtil::Destroy(board);
    EXPECT_EQ(fw::ObjectUtil::Clone(nullptr), nullptr);
    EXPECT_EQ(fw::ObjectUtil::Clone(board), nullptr);
    EXPECT_EQ(fw::ObjectUtil::Clone(copy, board), nullptr);
}

}  // namespace
