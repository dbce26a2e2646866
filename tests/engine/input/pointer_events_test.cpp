/*
 * Checks which object receives which pointer event, and in what order. Two halves of the screen, A
 * and B, carry a Recorder that appends to one shared log; the tests send pointer actions and
 * compare the log with the expected lines. Later tests cover presses that wander off, events
 * passed up to a parent, objects destroyed inside a handler and a disabled event system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/event_handlers.h"
#include "input_test_util.h"

namespace engine {
namespace {

// Shared by the handlers of all objects, so the order of entries is the order of calls across
// them. It outlives a test and is cleared in SetUp.
std::vector<std::string> g_log;

// Implements the whole set of pointer interfaces in one component and logs each call as
// "name:event".
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IDropHandler {
    bool DestroyOnDown = false;
    void Log(const char* what) { g_log.push_back(GetGameObject()->Name() + ":" + what); }
    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    void OnPointerDown(PointerEventData&) override {
        Log("down");
        // This destroys the component itself along with its object, so it has to stay the last
        // statement, after the name has been logged.
        if (DestroyOnDown) Object::DestroyImmediate(GetGameObject());
    }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData&) override { Log("click"); }
    void OnBeginDrag(PointerEventData&) override { Log("begindrag"); }
    void OnDrag(PointerEventData&) override { Log("drag"); }
    void OnEndDrag(PointerEventData&) override { Log("enddrag"); }
    void OnDrop(PointerEventData&) override { Log("drop"); }
};

// Takes clicks only, so presses and hovering over it leave no trace in the log.
struct ClickOnly : Component, IPointerClickHandler {
    void OnPointerClick(PointerEventData&) override { g_log.push_back(GetGameObject()->Name() + ":click"); }
};

class PointerEventsTest : public testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        g_log.clear();
        Canvas* c = AddCanvas(0);
        _a = AddElement(c->GetGameObject(), "A", 0, 0, 0.5f, 1);  // left half
        _b = AddElement(c->GetGameObject(), "B", 0.5f, 0, 1, 1);  // right half
        _a->AddComponent<Recorder>();
        _b->AddComponent<Recorder>();
    }
    GameObject* _a = nullptr;
    GameObject* _b = nullptr;
};

TEST_F(PointerEventsTest, SequencesOfOnePointer) {
    struct Step {
        PointerAction Action;
        float X;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        std::vector<std::string> Expected;
    };
    // A move of 5 pixels stays below the drag threshold, one of 30 passes it. In the drag case A
    // keeps receiving drag events after the pointer has entered B; on release A gets its up but no
    // click, then B the drop, and A's enddrag comes last. In the hover case the repeated move to
    // 150 adds nothing.
    const std::vector<Case> cases = {
        {"tap",
         {{PointerAction::Down, 50}, {PointerAction::Up, 50}},
         {"A:enter", "A:down", "A:up", "A:click"}},
        {"small wobble still clicks",
         {{PointerAction::Down, 50}, {PointerAction::Move, 55}, {PointerAction::Up, 55}},
         {"A:enter", "A:down", "A:up", "A:click"}},
        {"drag from A and drop on B",
         {{PointerAction::Down, 50},
          {PointerAction::Move, 80},
          {PointerAction::Move, 150},
          {PointerAction::Up, 150}},
         {"A:enter", "A:down", "A:begindrag", "A:drag", "A:exit", "B:enter", "A:drag", "A:up", "B:drop",
          "A:enddrag"}},
        {"hover across",
         {{PointerAction::Move, 50}, {PointerAction::Move, 150}, {PointerAction::Move, 150}},
         {"A:enter", "A:exit", "B:enter"}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        for (const auto& s : c.Steps) Do(s.Action, s.X, 100);
        // Leave the screen between cases.
        Move(-10, -10);
        std::vector<std::string> got(g_log.begin(), g_log.end());
        // Leaving the screen adds a final exit that is not part of the case. Trailing exits are
        // cut unless the case expects them: hovering ends in "B:exit", which goes, while "A:exit"
        // stays in the middle.
        while (!got.empty() && got.back().find(":exit") != std::string::npos &&
               std::find(c.Expected.begin(), c.Expected.end(), got.back()) == c.Expected.end())
            got.pop_back();
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
}

TEST_F(PointerEventsTest, ReleasingOnAnotherObjectIsNoClick) {
    Press(50, 100);
    // The 100 pixel move below would otherwise start a drag, and the missing click would then
    // prove nothing about the release on B.
    _events->PixelDragThreshold = 1000;  // no drag: a press that wanders off
    Move(150, 100);
    Release(150, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:enter", "A:down", "A:exit", "B:enter", "A:up"}));
}

TEST_F(PointerEventsTest, EventsBubbleToTheNearestHandlerAndSurviveDestruction) {
    // A button (click handler) with an icon over it, laid over B.
    GameObject* plain = AddElement(_b->Parent(), "Plain", 0.5f, 0, 1, 1);
    // Plain, Parent and Icon cover the same area, with Icon on top. B's recorder lies underneath
    // but is no ancestor of theirs, so it must log nothing.
    GameObject* parent = AddElement(plain, "Parent");
    parent->AddComponent<ClickOnly>();
    AddElement(parent, "Icon");
    g_log.clear();
    Press(150, 100);
    Release(150, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Parent:click"})) << "the icon's click reaches its button";

    g_log.clear();
    Move(50, 100);
    // A is destroyed during its first press. The release and second press then find nothing there,
    // so neither an up nor a click may follow, and _a must not be used any more.
    _a->GetComponent<Recorder>()->DestroyOnDown = true;
    Press(50, 100);
    Release(50, 100);
    Press(50, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:enter", "A:down"}));
}

TEST_F(PointerEventsTest, NoEventSystemMeansNoInput) {
    // Disabling the event system also withdraws it as the current one.
    _events->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    _events->PushPointer(PointerAction::Down, {50, 100});
    EXPECT_TRUE(g_log.empty());
}

}  // namespace
}  // namespace engine
