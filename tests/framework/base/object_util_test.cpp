#include "framework/base/object_util.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"

namespace {

class Counter : public engine::Component {
public:
    int Enables = 0;
    int Disables = 0;
    void OnEnable() override { ++Enables; }
    void OnDisable() override { ++Disables; }
};

class ObjectUtilTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Scene::Current().Reset(); }
};

TEST_F(ObjectUtilTest, NullAndDyingObjectsAreIgnored) {
    fw::ObjectUtil::Destroy(nullptr);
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
    EXPECT_TRUE(go->ActiveSelf());
}

TEST_F(ObjectUtilTest, ActiveFlagChangesOnlyWhenItDiffers) {
    engine::GameObject* go = engine::GameObject::Create("Panel");
    Counter* counter = fw::ObjectUtil::AddComponent<Counter>(go);
    EXPECT_EQ(fw::ObjectUtil::AddComponent<Counter>(go, true), counter);  // the existing one
    EXPECT_NE(fw::ObjectUtil::AddComponent<Counter>(go), counter);

    fw::ObjectUtil::SetActive(go, true);
    fw::ObjectUtil::SetActive(go, false);
    fw::ObjectUtil::SetActive(go->GetTransform(), false);
    fw::ObjectUtil::SetActive(go, true);
    EXPECT_EQ(counter->Enables, 2);
    EXPECT_EQ(counter->Disables, 1);
}

TEST_F(ObjectUtilTest, ParentingKeepsLocalPlacementAndDetachKeepsTheWorldOne) {
    engine::GameObject* board = engine::GameObject::Create("Board");
    engine::GameObject* cell = engine::GameObject::Create("Cell");
    fw::ObjectUtil::SetLocalPosition(board->GetTransform(), engine::Vector3{100, 50, 0});
    fw::ObjectUtil::SetLocalPosition(cell->GetTransform(), engine::Vector3{10, 20, 0});

    fw::ObjectUtil::SetParent(cell->GetTransform(), board->GetTransform());
    EXPECT_EQ(cell->Parent(), board);
    EXPECT_EQ(cell->GetTransform()->LocalPosition(), (engine::Vector3{10, 20, 0}));
    EXPECT_EQ(cell->GetTransform()->Position(), (engine::Vector3{110, 70, 0}));

    fw::ObjectUtil::SetParent(cell->GetTransform(), nullptr);
    EXPECT_EQ(cell->Parent(), nullptr);
    EXPECT_EQ(cell->GetTransform()->Position(), (engine::Vector3{110, 70, 0}));
    EXPECT_NE(engine::Scene::Current().Find("NullParent"), nullptr);
}

}  // namespace
