/*
 * Drives one UIButton with pointer events and checks its click area, click sound and press
 * animation. The fixture opens a window with the button in the middle of the screen and counts its
 * clicks. Pointer calls take effect at once, while the scale follows its curve as frames are run,
 * so tests choose a moment in the animation by the number of frames.
 */
#include "ui/widget/ui_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui_test_util.h"
#include "engine/prefab/prefab.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {
namespace {

class UIButtonTest : public testing::UITest {
protected:
    // The audio hook is static and may hold a reference to a vector of the finished test, so it is
    // dropped before the base teardown takes the windows apart.
    void TearDown() override {
        UIButton::PlayAudioHandler = nullptr;
        UITest::TearDown();
    }
    // A window with one 200 x 100 button in the middle of the screen, reporting to listeners.
    UIButton* OpenButton(const std::string& extra = "") {
        // The extra text lands right after an existing setting, so it must begin with its own
        // comma.
        auto prefab = engine::prefab::Prefab::Parse(
            testing::WndPrefab(
                "W", "", "",
                testing::ButtonObj("Btn", 0, 0, 200, 100, R"(, "IsAutoClickAction": false)" + extra)),
            "W");
        auto* wnd = prefab->Instantiate(nullptr, false)->GetComponent<UIWnd>();
        wnd->FormPath = "W";
        root->OpenWnd(wnd, true);
        Frame();
        auto* button = wnd->GetGameObject()->FindChild("Btn")->GetComponent<UIButton>();
        button->onClick.push_back([this] { ++clicks; });
        return button;
    }
    float ScaleOf(UIButton* b) const { return b->GetTransform()->LocalScale().x; }
    int clicks = 0;
    const float cx = kScreenW / 2, cy = kScreenH / 2;
};

TEST_F(UIButtonTest, ReleaseClicksOnlyNearThePress) {
    UIButton* button = OpenButton();
    struct Case {
        float Dx, Dy;
        bool Clicks;
    };
    // 30 px: 900 < 1200 clicks; 40 px: 1600 does not; 24 + 24 px diagonal: 1152 still clicks.
    for (const Case& c :
         {Case{0, 0, true}, Case{30, 0, true}, Case{40, 0, false}, Case{0, -40, false}, Case{24, 24, true}}) {
        // The count starts again for each offset, so one case cannot hide another's missing click.
        clicks = 0;
        Press(cx, cy);
        Move(cx + c.Dx, cy + c.Dy);
        Release(cx + c.Dx, cy + c.Dy);
        Frames(20);
        EXPECT_EQ(clicks, c.Clicks ? 1 : 0) << c.Dx << "," << c.Dy;
    }
    (void)button;
}

TEST_F(UIButtonTest, ClickPlaysThePresetSoundThroughTheAudioHook) {
    std::vector<std::string> played;
    UIButton::PlayAudioHandler = [&](const std::string& name) { played.push_back(name); };
    OpenButton();
    Press(cx, cy);
    EXPECT_TRUE(played.empty());  // the default trigger is the click
    // No frame runs before the next check: the sound is played within the release event itself.
    Release(cx, cy);
    EXPECT_EQ(played, (std::vector<std::string>{"Common/Audio/Ef_Btn_Click"}));
}

TEST_F(UIButtonTest, EarlyReleaseContinuesFromTheSameScale) {
    // A slow custom curve: down to 0.5 over a second's first half, back over the second.
    UIButton* button = OpenButton(R"(, "PressCurveType": 2, "PressCurve": [[0, 1], [0.5, 0.5], [1, 1]])");
    // On straight segments the scale after 0.2 s is 0.8, inside the 0.6 to 0.9 window. Releasing
    // then should carry on from the matching point of the rising half, near 0.8 s, so the button
    // does not jump.
    Press(cx, cy);
    EXPECT_EQ(button->state(), UIButton::State::Pressed);
    Frames(12);  // 0.2 s: on the way down
    const float mid = ScaleOf(button);
    EXPECT_LT(mid, 0.9f);
    EXPECT_GT(mid, 0.6f);
    Release(cx, cy);
    EXPECT_EQ(button->GetPlayType(), UIButton::PlayType::Negative);
    Frame();
    // One search step and one frame away; starting from the middle would drop it to 0.5.
    EXPECT_NEAR(ScaleOf(button), mid, 0.08f);
    // A full second is more than the rest of the curve needs, so playing has stopped at exactly 1.
    Frames(60);
    EXPECT_EQ(button->GetPlayType(), UIButton::PlayType::Stop);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
}

TEST_F(UIButtonTest, HeldPressRestsAtTheMiddleAndSnapsBackWhenHidden) {
    UIButton* button = OpenButton();
    Press(cx, cy);
    // Half a second held is enough to reach the middle key, where the animation waits for the
    // release.
    Frames(30);
    EXPECT_EQ(button->GetPlayType(), UIButton::PlayType::Half);
    EXPECT_NEAR(ScaleOf(button), 0.92f, 1e-3f);  // the "Normal" preset's middle key
    // Hiding must restore the scale and state at once, without a release or another frame, or the
    // button would reappear shrunken.
    button->OnHide();
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
    EXPECT_EQ(button->state(), UIButton::State::Normal);
}

TEST_F(UIButtonTest, TwoKeyPresetNeverChangesScale) {
    UIButton* button = OpenButton(R"(, "PressPresetName": "None")");
    Press(cx, cy);
    Frames(10);
    EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f);
    // A preset without a dip still has to click.
    Release(cx, cy);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIButtonTest, CurveSearchFindsTheMatchingTimeOrNone) {
    UICurve curve;
    curve.Keys = {{0, 1}, {0.1f, 0.9f}, {0.2f, 1}};
    // The value 0.95 occurs on the way down too, before 0.1, so a result of at least 0.1 shows
    // that the search keeps to its range. On a straight rise the match is at 0.15.
    const float t = UIButton::GetCurveTime(curve, 0.1f, 0.2f, 0.95f);
    ASSERT_GE(t, 0.1f);
    EXPECT_NEAR(curve.Evaluate(t), 0.95f, 0.02f);
    // The curve never reaches 2, and a negative time reports that there is no match.
    EXPECT_LT(UIButton::GetCurveTime(curve, 0.1f, 0.2f, 2.0f), 0);
}

}  // namespace
}  // namespace ui
