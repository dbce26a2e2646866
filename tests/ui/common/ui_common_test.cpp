/*
 * Drives the shared bubbles, waiting indicator and message box through their service, using the
 * packaged prefabs, and checks both the service's own state and the number of windows under the
 * root. Time moves only when a test runs frames, so countdowns are tested by counting them. Some
 * effects show at once in the service while the root's window count is read a frame later.
 */
#include "ui/common/ui_common.h"

#include <gtest/gtest.h>

#include <vector>

#include "../ui_test_util.h"
#include "engine/core/console.h"
#include "engine/render/text.h"
#include "ui/common/ui_bubble.h"
#include "ui/common/ui_timer.h"
#include "ui/common/ui_waiting.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {
namespace {

class UICommonTest : public testing::UITest {
protected:
    void WriteContent() override {
        for (const char* p : {"Common/UIBubble.prefab", "Common/UIWaiting.prefab", "Common/UIMsgBox.prefab"})
            Copy(p);
    }
    // The base set-up runs first, so the service is fetched with the test's environment in place.
    void SetUp() override {
        UITest::SetUp();
        common = UICommon::GetInstance();
    }
    // Hiding keeps the window alive, so its existence is not enough: the form must also be
    // unhidden and its object active. No window at all counts as not shown.
    bool WaitingShown() const {
        UIWaiting* w = common->Waiting();
        return w && w->Form && !w->Form->IsHided() && w->Form->GetGameObject()->ActiveSelf();
    }
    UICommon* common = nullptr;
};

// The packaged windows give the service every element it binds.
TEST_F(UICommonTest, PackagedWindowsBindEveryElement) {
    // Opened before the first window, so errors raised while binding are counted. The text after
    // the check is evaluated only on failure, when at least one line exists.
    engine::ConsoleCapture capture;
    common->ShowBubble("hello");
    common->ShowWaiting("k", true);
    common->ShowMsgBox("text", nullptr);
    Frame();
    EXPECT_EQ(root->WndCount(), 3);
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 0) << capture.Lines().front().Text;
}

TEST_F(UICommonTest, WaitingIndicatorStaysWhileAnyKeyHoldsIt) {
    common->ShowWaiting("login", true);
    common->ShowWaiting("rank", true);
    Frame();
    ASSERT_TRUE(WaitingShown());
    EXPECT_EQ(root->WndCount(), 1);
    common->ShowWaiting("login", false);
    Frame();
    EXPECT_TRUE(WaitingShown());
    common->ShowWaiting("rank", false);
    Frame();
    EXPECT_FALSE(WaitingShown());
    EXPECT_EQ(root->WndCount(), 1);  // kept for the next requester

    // The same key twice needs one hide; an unknown key changes nothing.
    common->ShowWaiting("sync", true);
    // Keys form a set, not a counter, so a requester may repeat itself without owing a second
    // hide.
    common->ShowWaiting("sync", true);
    common->ShowWaiting("other", false);
    Frame();
    EXPECT_TRUE(WaitingShown());
    common->ShowWaiting("sync", false);
    // No frame in between: taking away the last key hides the indicator at once.
    EXPECT_FALSE(WaitingShown());

    common->ShowWaiting("sync", true);
    // Unlike hiding, this drops the held key and closes the window itself, so the root ends up
    // empty.
    common->CleanWaiting();
    Frame();
    EXPECT_EQ(common->Waiting(), nullptr);
    EXPECT_EQ(root->WndCount(), 0);
    EXPECT_FALSE(common->IsWaiting());
}

TEST_F(UICommonTest, EachBubbleClosesItselfAfterItsCountdown) {
    common->ShowBubble("金币不足!");
    common->ShowBubble("second");
    Frame();
    ASSERT_EQ(common->BubbleCount(), 2);
    EXPECT_EQ(root->WndCount(), 2);
    auto* text = root->WndAt(0)->GetGameObject()->FindChild("Panel/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(text->GetText(), "金币不足!");
    // With the frame above that makes 119, one short of two seconds at sixty frames a second; the
    // next four pass it.
    Frames(118);  // just under the packaged countdown of two seconds
    EXPECT_EQ(root->WndCount(), 2);
    Frames(4);
    EXPECT_EQ(common->BubbleCount(), 0);
    EXPECT_EQ(root->WndCount(), 0);
}

TEST_F(UICommonTest, TimerHiddenBeforeItFiresCountsAgainFromZero) {
    auto* timer = engine::GameObject::Create("T")->AddComponent<UITimer>();
    timer->countDown = 1.0f;
    int fired = 0;
    timer->onTimer = [&] { ++fired; };
    // The timer belongs to no window here, so the test makes the appear and hide calls itself.
    timer->OnAppear();
    Frames(50);
    timer->OnHide();
    Frames(30);
    timer->OnAppear();
    Frames(50);
    // 100 frames have been spent visible, more than the countdown of one second, but only 50 since
    // the last appearance. Carrying the first 50 over would have fired it.
    EXPECT_EQ(fired, 0);
    Frames(12);
    EXPECT_EQ(fired, 1);
    Frames(120);
    EXPECT_EQ(fired, 1);  // one shot
}

TEST_F(UICommonTest, MessageBoxReportsTheButtonAndCloses) {
    std::vector<UIMsgBoxResult> results;
    common->ShowMsgBox("Quit the level?", [&](UIMsgBoxResult r) { results.push_back(r); });
    Frames(40);  // past the panel's opening animation
    UIMsgBox* box = common->MsgBox();
    ASSERT_NE(box, nullptr);
    auto label = [&](const char* path) {
        return box->Form->GetGameObject()->FindChild(path)->GetComponent<engine::Text>()->GetText();
    };
    EXPECT_EQ(label("Panel/Title"), "Tip");
    EXPECT_EQ(label("Panel/BtnOk/Label"), "Ok");
    EXPECT_EQ(label("Panel/BtnCancel/Label"), "Cancel");
    // The cancel button sits left of the centre, below it.
    Tap(kScreenW / 2 - 138, kScreenH / 2 - 150);
    EXPECT_EQ(results, (std::vector<UIMsgBoxResult>{UIMsgBoxResult::Cancel}));
    // The service lets go of the box with the tap, before the next frame clears the root; the
    // local pointer must not be used from here on.
    EXPECT_EQ(common->MsgBox(), nullptr);
    Frame();
    EXPECT_EQ(root->WndCount(), 0);
}

}  // namespace
}  // namespace ui
