/*
 * Checks how UIEventListener tells a tap from a hold and from a press that moves away. The fixture
 * opens a window with a 300 x 300 pad and attaches handlers that write their names to one shared
 * log, so tests can compare both the order and the number of events. Holding depends on elapsed
 * time and needs frames to run between press and release.
 */
#include "ui/widget/ui_event_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui_test_util.h"
#include "engine/prefab/prefab.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {
namespace {

class UIEventListenerTest : public testing::UITest {
protected:
    void SetUp() override {
        // The base setup comes first because it creates the root that opens the window and the
        // clock that times the hold.
        UITest::SetUp();
        const std::string pad = R"({"name": "Pad", "rect": {"sizeDelta": [300, 300]},
            "components": [{"type": "Image"}, {"type": "UIEventListener"}]})";
        auto prefab = engine::prefab::Prefab::Parse(testing::WndPrefab("W", "", "", pad), "W");
        auto* wnd = prefab->Instantiate(nullptr, false)->GetComponent<UIWnd>();
        wnd->FormPath = "W";
        root->OpenWnd(wnd, true);
        Frame();
        listener = wnd->GetGameObject()->FindChild("Pad")->GetComponent<UIEventListener>();
        auto note = [this](const char* what) {
            // The log keeps the event's name alone; its pointer data is not looked at. The names
            // are string literals, so the stored pointer stays valid for as long as the handlers
            // do.
            return [this, what](const engine::PointerEventData&) { log.push_back(what); };
        };
        listener->onDown = note("down");
        listener->onUp = note("up");
        listener->onHoldStart = note("holdstart");
        listener->onHold = note("hold");
        listener->onHoldEnd = note("holdend");
        listener->onClick = [this] { log.push_back("click"); };
    }
    int Count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
    UIEventListener* listener = nullptr;
    std::vector<std::string> log;
    const float cx = kScreenW / 2, cy = kScreenH / 2;
};

TEST_F(UIEventListenerTest, QuickTapClicks) {
    Press(cx, cy);
    Frames(5);
    Release(cx, cy);
    Frame();
    // Comparing the whole log also proves that no hold event came in the 5 frames, and that up
    // comes before click.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_FALSE(listener->IsDown());  // forgotten after the frame
}

TEST_F(UIEventListenerTest, HoldingStartsAfterItsTimeAndTakesTheClick) {
    Press(cx, cy);
    Frames(20);  // a third of a second
    EXPECT_EQ(Count("holdstart"), 0);
    // Two more frames bring the press to about 0.367 s, so the hold must begin after 20 frames and
    // no later than 22.
    Frames(2);
    EXPECT_EQ(Count("holdstart"), 1);
    const int holds = Count("hold");
    Frames(10);
    // While held, the event repeats once a frame.
    EXPECT_EQ(Count("hold"), holds + 10);
    Release(cx, cy);
    Frame();
    EXPECT_EQ(Count("holdend"), 1);
    // A press that became a hold ends with holdend and gives no click.
    EXPECT_EQ(Count("click"), 0);
    EXPECT_EQ(Count("holdstart"), 1);
}

TEST_F(UIEventListenerTest, MovingPastTheClickAreaCancelsTheClick) {
    for (float d : {30.0f, 45.0f}) {
        log.clear();
        Press(cx, cy);
        Move(cx + d, cy);
        Release(cx + d, cy);
        Frame();
        // The 40 merely separates the two test distances; it is not the listener's own limit,
        // which lies between 30 and 45.
        EXPECT_EQ(Count("click"), d < 40 ? 1 : 0) << d;
    }
}

}  // namespace
}  // namespace ui
