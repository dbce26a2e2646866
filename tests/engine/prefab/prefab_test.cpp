/*
 * Builds object hierarchies from JSON text and checks the values, references, element tables and
 * fault messages that come out. The fixture registers Probe with the component registry before
 * each test, since the prefabs name it by that string. Parse turns the text into a prefab and
 * Instantiate makes live objects from it; both add to the same list of faults, so a test can
 * follow one document through both steps. The current scene is reset after each test, so no
 * objects carry over to the next.
 */
#include "engine/prefab/prefab.h"

#include <gtest/gtest.h>

#include "engine/core/console.h"
#include "engine/prefab/component_registry.h"
#include "engine/prefab/prefab_link.h"
#include "engine/prefab/ui_view_link.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"

namespace engine::prefab {
namespace {

// The JSON gives the mode as a number, so these values are part of the format: "Kind": 2 must
// arrive as C.
enum class Mode { A = 0, B = 1, C = 2 };

// Remembers what it saw when it woke, to prove properties arrive before Awake.
class Probe : public Component {
public:
    int Count = 0;
    float Speed = 1.0f;
    std::string Label;
    Color Tint;
    Vector3 Offset;
    Mode Kind = Mode::A;
    std::vector<int> Steps;
    Ref<Probe> Buddy;
    Ref<GameObject> Target;
    // Stays -1 until Awake runs. No prefab here sets Count to -1, so the value tells "not woken"
    // from every count that was loaded.
    int CountAtAwake = -1;
    void Awake() override { CountAtAwake = Count; }
};

// Left out of RegisterProbe, so an element table that asks for "Plain" names an unknown kind.
class Plain : public Component {};

// Required applies to the field named just before it, Count. The other fields may be missing
// without a fault. This runs before each test, so the registry meets the same name repeatedly.
void RegisterProbe() {
    ComponentRegistry::Instance()
        .Register<Probe>("Probe")
        .Field("Count", &Probe::Count)
        .Required()
        .Field("Speed", &Probe::Speed)
        .Field("Label", &Probe::Label)
        .Field("Tint", &Probe::Tint)
        .Field("Offset", &Probe::Offset)
        .Field("Kind", &Probe::Kind)
        .Field("Steps", &Probe::Steps)
        .Field("Buddy", &Probe::Buddy)
        .Field("Target", &Probe::Target);
}

class PrefabTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterProbe(); }
    void TearDown() override { Scene::Current().Reset(); }
};

// Object paths start at the root, and an empty path means the root itself. The root's components
// refer to objects that appear only further down, under children, so the references cannot be
// resolved in reading order.
const char* kWindow = R"({
  "name": "UITestWnd",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [
    {"type": "PrefabLink", "Elements": [
      {"object": "Panel/BtnClose", "component": "Probe", "name": "close"},
      {"object": "", "component": "Probe"}]},
    {"type": "UIViewLink", "Elements": [{"object": "Panel"}, {"object": "Panel/BtnClose", "component": "Probe"}]},
    {"type": "Probe", "Count": 7, "Speed": 2.5, "Label": "root", "Tint": "#FF800040",
     "Offset": [1, 2, 3], "Kind": 2, "Steps": [3, 1, 2],
     "Buddy": {"object": "Panel/BtnClose", "component": "Probe"}, "Target": {"object": "Panel"}}
  ],
  "children": [
    {"name": "Panel", "active": false,
     "rect": {"anchoredPosition": [10, -20], "sizeDelta": [300, 200], "pivot": [0, 1]},
     "children": [
       {"name": "BtnClose", "transform": {"position": [5, 6, 0], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
        "components": [{"type": "Probe", "Count": 1, "Buddy": null}]}
     ]}
  ]
})";

TEST_F(PrefabTest, InstantiatesHierarchyPropertiesAndElementTables) {
    std::vector<std::string> faults;
    auto prefab = Prefab::Parse(kWindow, "Test/UITestWnd", &faults);
    ASSERT_NE(prefab, nullptr);
    GameObject* root = prefab->Instantiate(nullptr, true, &faults);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->ActiveSelf());

    auto* probe = root->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->CountAtAwake, 7);  // set before the component woke
    EXPECT_FLOAT_EQ(probe->Speed, 2.5f);
    EXPECT_EQ(probe->Label, "root");
    // The digits read as red, green, blue, alpha: FF, 80, 00, 40 are 255, 128, 0, 64.
    EXPECT_EQ(probe->Tint, Color::FromBytes(255, 128, 0, 64));
    EXPECT_EQ(probe->Offset, Vector3(1, 2, 3));
    EXPECT_EQ(probe->Kind, Mode::C);
    EXPECT_EQ(probe->Steps, (std::vector<int>{3, 1, 2}));

    GameObject* panel = root->FindChild("Panel");
    GameObject* close = root->FindChild("Panel/BtnClose");
    ASSERT_TRUE(panel && close);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(panel->GetTransform()->GetRectTransform()->SizeDelta(), Vector2(300, 200));
    EXPECT_EQ(close->GetTransform()->LocalScale(), Vector3(2, 2, 1));
    // The path in the JSON has become a pointer to the component of this very instance.
    EXPECT_EQ(probe->Buddy.Get(), close->GetComponent<Probe>());
    EXPECT_EQ(probe->Target.Get(), panel);
    // Awake of a component under an inactive object has not run yet.
    EXPECT_EQ(close->GetComponent<Probe>()->CountAtAwake, -1);

    auto* link = root->GetComponent<PrefabLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetCacheCnt(), 2);
    EXPECT_EQ(link->GetCacheGameObject(0), close);
    EXPECT_EQ(link->Elements[0].Name, "close");
    // Element 1 has an empty path, so it leads back to the root's own Probe.
    EXPECT_EQ(link->Get<Probe>(1), probe);
    // The table has indices 0 and 1. One past the end and a negative index must both give null.
    EXPECT_EQ(link->GetCacheComponent(2), nullptr);
    EXPECT_EQ(link->GetCacheTransform(-1), nullptr);

    auto* view = root->GetComponent<UIViewLink>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCacheGameObject(0), panel);
    // Element 0 names an object but no component, so there is nothing to return. Asking it for a
    // Probe by name gives null as well, since Panel has none.
    EXPECT_EQ(view->GetCacheComponent(0), nullptr);
    EXPECT_EQ(view->GetCacheComponent(1, "Probe"), close->GetComponent<Probe>());
    EXPECT_EQ(view->GetCacheComponent(0, "Probe"), nullptr);
    EXPECT_EQ(view->GetCacheGameObject(5), nullptr);
}

TEST_F(PrefabTest, RoundTripRebuildsTheSameHierarchy) {
    auto prefab = Prefab::Parse(kWindow, "Test/UITestWnd");
    ASSERT_NE(prefab, nullptr);
    GameObject* first = prefab->Instantiate();
    std::vector<std::string> faults;
    Json once = Prefab::Serialize(first, &faults);
    EXPECT_TRUE(faults.empty());

    // The first copy stays in the scene while the second is built, so a reference to the wrong
    // copy would show as a different pointer.
    auto again = Prefab::FromJson(once, "roundtrip");
    GameObject* second = again->Instantiate(nullptr, true, &faults);
    EXPECT_TRUE(faults.empty());
    // Compares everything Serialize writes in one step, whatever the component.
    EXPECT_EQ(Prefab::Serialize(second), once);

    // References point into the new copy, not the old one.
    auto* link = second->GetComponent<PrefabLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetCacheGameObject(0), second->FindChild("Panel/BtnClose"));
    EXPECT_EQ(second->GetComponent<Probe>()->Tint, first->GetComponent<Probe>()->Tint);
}

TEST_F(PrefabTest, FaultsAreReportedWithTheirPlaceAndTheRestLoads) {
    struct Case {
        const char* Json;
        const char* Fault;
    };
    // Each message starts with the name given to Parse. An unknown component is placed by its
    // index, a property by its component type, and a bad child by its index under the parent. 1e40
    // and 99999999999 are bad values because neither fits a 32-bit int, whose largest value is
    // 2147483647.
    const Case cases[] = {
        {R"({"name": "R", "components": [{"type": "Nope"}, {"type": "Probe", "Count": 3}]})",
         "T: R.components[0]: unknown component \"Nope\""},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3, "Colour": 1}]})",
         "T: R.Probe.Colour: unknown property"},
        {R"({"name": "R", "components": [{"type": "Probe", "Speed": 4}]})",
         "T: R.Probe.Count: missing property"},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3, "Tint": "red"}]})",
         "T: R.Probe.Tint: bad value"},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3, "Kind": 1e40}]})",
         "T: R.Probe.Kind: bad value"},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3, "Steps": [1, 99999999999]}]})",
         "T: R.Probe.Steps: bad value"},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3, "Buddy": {"object": "Gone", "component": "Probe"}}]})",
         "T: R.Probe.Buddy: bad reference: no object \"Gone\""},
        {R"({"name": "R", "components": [{"type": "PrefabLink", "Elements": [{"object": "", "component": "Plain"}]},
                                         {"type": "Probe", "Count": 3}]})",
         "unknown component kind \"Plain\""},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3, "Target": {"object": "C", "component": "PrefabLink"}}],
             "children": [{"name": "C"}]})",
         "T: R.Probe.Target: bad reference: \"C\" has no PrefabLink"},
        {R"({"name": "R", "components": [{"type": "Probe", "Count": 3}], "children": [7, {"name": "C"}]})",
         "T: R/children[0]: child is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        // Opened before Parse so that it covers messages from both steps.
        ConsoleCapture capture;
        std::vector<std::string> faults;
        auto prefab = Prefab::Parse(c.Json, "T", &faults);
        ASSERT_NE(prefab, nullptr);
        GameObject* root = prefab->Instantiate(nullptr, true, &faults);
        ASSERT_NE(root, nullptr);
        // Exactly one fault: the damage must not cause follow-up messages, and the lines below
        // read element 0.
        ASSERT_EQ(faults.size(), 1u);
        // Searched for rather than compared whole, because the entry for "Plain" gives only part
        // of its message.
        EXPECT_NE(faults[0].find(c.Fault), std::string::npos) << faults[0];
        EXPECT_TRUE(capture.Contains(ConsoleLevel::Error, c.Fault));
        // Whatever was sound still loaded.
        EXPECT_NE(root->GetComponent<Probe>(), nullptr);
        // TearDown runs once, after the last case, so each round clears its own objects.
        Scene::Current().Reset();
    }
}

TEST_F(PrefabTest, InvalidJsonGivesNothing) {
    ConsoleCapture capture;
    std::vector<std::string> faults;
    EXPECT_EQ(Prefab::Parse("{\"name\": ", "Bad/Prefab", &faults), nullptr);
    // Well-formed JSON, but an array where a prefab needs an object. It is refused just like the
    // cut-off text above, with one fault each.
    EXPECT_EQ(Prefab::Parse("[1, 2]", "Bad/Prefab", &faults), nullptr);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "Bad/Prefab: invalid JSON");
}

TEST_F(PrefabTest, InactiveInstantiationWakesNothingUntilActivated) {
    auto prefab = Prefab::Parse(R"({"name": "R", "components": [{"type": "Probe", "Count": 4}]})", "T");
    // The second argument makes the root start inactive, although the JSON says nothing about it.
    GameObject* root = prefab->Instantiate(nullptr, false);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(root->GetComponent<Probe>()->CountAtAwake, -1);
    root->SetActive(true);
    // Awake ran inside SetActive, with no frame stepped in between, and found the loaded value 4
    // rather than the default 0.
    EXPECT_EQ(root->GetComponent<Probe>()->CountAtAwake, 4);
}

}  // namespace
}  // namespace engine::prefab
