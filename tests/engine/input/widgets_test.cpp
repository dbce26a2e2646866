#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/clock.h"
#include "engine/input/input_field.h"
#include "engine/input/scroll_rect.h"
#include "engine/input/slider.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/text.h"
#include "input_test_util.h"

namespace engine {
namespace {

class WidgetsTest : public testing::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Time::SetClock(&_clock);
        _canvas = AddCanvas(0);
    }
    void TearDown() override {
        InputTest::TearDown();
        Time::SetClock(nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            _clock.Step();
            _scene.Tick();
        }
    }
    // A 200 x 100 viewport over the lower half, scrolling up and down over content three times
    // as tall.
    ScrollRect* AddScrollArea() {
        GameObject* view = AddElement(_canvas->GetGameObject(), "Viewport", 0, 0, 1, 0.5f);
        view->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", view);
        auto* crt = content->AddComponent<RectTransform>();
        crt->SetAnchors({0, 1}, {1, 1});
        crt->SetPivot({0.5f, 1});
        crt->SetSizeDelta({0, 300});
        auto* scroll = view->AddComponent<ScrollRect>();
        scroll->Content = crt;
        scroll->Horizontal = false;
        return scroll;
    }
    VirtualClock _clock{1.0f / 60.0f};
    Canvas* _canvas = nullptr;
};

TEST_F(WidgetsTest, SliderFollowsThePointerAndKeepsItsValueInRange) {
    // The slider spans the full 200 pixels, so the value is x / 200: a press at 150 gives 0.75.
    GameObject* go = AddElement(_canvas->GetGameObject(), "Slider", 0, 0.4f, 1, 0.6f);
    GameObject* fill = AddElement(go, "Fill");
    auto* slider = go->AddComponent<Slider>();
    slider->FillRect = fill->GetComponent<RectTransform>();
    // Lies outside the slider's range, so a match below proves that the callback ran.
    float told = -1;
    slider->OnValueChanged = [&](float v) { told = v; };
    Press(150, 100);
    EXPECT_NEAR(slider->Value(), 0.75f, 0.01f);
    EXPECT_NEAR(told, 0.75f, 0.01f);
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->AnchorMax().x, 0.75f, 0.01f);
    Move(50, 100);  // a slider drags from the first pixel
    EXPECT_NEAR(slider->Value(), 0.25f, 0.01f);
    // The drag goes on outside the slider and the screen; 400 would give 2 and is held at 1.
    Move(400, 100);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    Release(400, 100);

    // Only pointer input is refused: the press at 20 would have given 0.1, while SetValue below
    // still works.
    slider->Interactable = false;
    Press(20, 100);
    Release(20, 100);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp could let it through; it has to end as
    // 0.
    slider->SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    slider->MaxValue = 10;
    slider->WholeNumbers = true;
    // 3.6 is rounded to 4, and the fill follows as 4 / 10 = 0.4.
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->Value(), 4.0f);
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->AnchorMax().x, 0.4f, 1e-4f);
}

TEST_F(WidgetsTest, InputFieldTakesTextWhileFocused) {
    GameObject* go = AddElement(_canvas->GetGameObject(), "Field", 0, 0.5f, 1, 1);
    GameObject* label = GameObject::Create("Text", go);
    label->AddComponent<RectTransform>();
    auto* text = label->AddComponent<Text>();
    GameObject* hint = AddElement(go, "Placeholder");
    // The placeholder covers the whole field and would otherwise be the object hit by the press.
    hint->GetComponent<Image>()->RaycastTarget = false;
    auto* field = go->AddComponent<InputField>();
    field->TextComponent = text;
    field->Placeholder = hint->GetComponent<Image>();
    // Three letters and three CJK characters use this up exactly, which leaves no room for "xyz".
    field->CharacterLimit = 6;
    std::string ended;
    field->OnEndEdit = [&](const std::string& s) { ended = s; };
    Frames(1);
    EXPECT_TRUE(hint->GetComponent<Image>()->Enabled());

    // Queued ahead of the press and handled in the same pass, before the field has focus, so it is
    // lost.
    _events->PushText("ignored");  // not focused yet
    Press(100, 150);
    Release(100, 150);
    ASSERT_TRUE(field->IsFocused());
    EXPECT_FALSE(hint->GetComponent<Image>()->Enabled());
    // The literal is split because a hex escape takes in all hex digits that follow: "\x01c" would
    // be the single byte 0x1C.
    _events->PushText(
        "ab\x01"
        "c");                       // control bytes are dropped
    _events->PushText("兑换码");    // CJK counts by character
    _events->PushText("\xFF\xFE");  // malformed UTF-8 is dropped
    _events->PushText("xyz");       // beyond the limit
    _events->ProcessQueued();
    EXPECT_EQ(field->GetText(), "abc兑换码");
    // The label shows a caret while the field has focus; it is not part of the field's text.
    EXPECT_EQ(text->GetText(), "abc兑换码|");
    // Key 8 removes the last character whole, not just one of its three UTF-8 bytes.
    _events->PushKey(8);
    _events->ProcessQueued();
    EXPECT_EQ(field->GetText(), "abc兑换");
    // Key 13 ends the edit and hands the text to OnEndEdit.
    _events->PushKey(13);
    _events->ProcessQueued();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, "abc兑换");
    field->SetText("");
    EXPECT_TRUE(hint->GetComponent<Image>()->Enabled()) << "the placeholder shows when the text is empty";

    Press(100, 150);
    Release(100, 150);
    ASSERT_TRUE(field->IsFocused());
    // The field covers y 100 to 200, so this press misses it.
    Press(100, 20);  // a press elsewhere ends the edit
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(WidgetsTest, ScrollAreaDragsGlidesAndSpringsBack) {
    ScrollRect* scroll = AddScrollArea();
    RectTransform* crt = scroll->Content.Get();
    crt->GetGameObject()->AddComponent<Image>();
    Frames(1);
    EXPECT_NEAR(scroll->NormalizedPosition().y, 1.0f, 1e-3f) << "starts at the top";

    // Drag up by 80 pixels over a few frames, then let go while moving.
    Press(100, 20);
    for (int y = 30; y <= 100; y += 10) {
        Move(100, static_cast<float>(y));
        Frames(1);
    }
    float afterDrag = crt->AnchoredPosition().y;
    EXPECT_NEAR(afterDrag, 80.0f, 10.0f);
    Release(100, 100);
    EXPECT_GT(scroll->Velocity().y, 0.0f);
    Frames(30);
    EXPECT_GT(crt->AnchoredPosition().y, afterDrag) << "inertia carries the list on";
    Frames(300);
    EXPECT_EQ(scroll->Velocity().y, 0.0f);
    EXPECT_LE(crt->AnchoredPosition().y, 200.5f) << "never past the end once it settles";

    // Pulled past the top, an elastic area springs back.
    scroll->SetNormalizedPosition({0, 1});
    Press(100, 50);
    for (int y = 40; y >= -40; y -= 10) {
        Move(100, static_cast<float>(y));
        Frames(1);
    }
    EXPECT_LT(crt->AnchoredPosition().y, -1.0f);
    Release(100, -40);
    Frames(120);
    EXPECT_NEAR(crt->AnchoredPosition().y, 0.0f, 0.5f);
}

TEST_F(WidgetsTest, TheWheelScrollsTheAreaUnderThePointerWithinItsBounds) {
    ScrollRect* scroll = AddScrollArea();
    RectTransform* crt = scroll->Content.Get();
    AddElement(crt->GetGameObject(), "Row", 0, 0.7f, 1, 1);
    scroll->ScrollSensitivity = 60;
    Frames(1);
    auto wheel = [&](float x, float y, Vector2 steps) {
        _events->PushScroll({x, y}, steps);
        _events->ProcessQueued();
        Frames(1);
        return crt->AnchoredPosition().y;
    };
    // Towards the user shows what lies below, over the row as over the area itself.
    EXPECT_FLOAT_EQ(wheel(100, 90, {0, -1}), 60);
    EXPECT_FLOAT_EQ(wheel(100, 20, {0, -1}), 120);
    // A sideways wheel scrolls an area that only scrolls up and down.
    EXPECT_FLOAT_EQ(wheel(100, 20, {1, 0}), 180);
    // Never past the end or the start.
    EXPECT_FLOAT_EQ(wheel(100, 20, {0, -5}), 200);
    EXPECT_FLOAT_EQ(wheel(100, 20, {0, 10}), 0);
    // Outside the area, or with the area off, the wheel moves nothing.
    EXPECT_FLOAT_EQ(wheel(100, 150, {0, -1}), 0);
    scroll->SetEnabled(false);
    EXPECT_FLOAT_EQ(wheel(100, 20, {0, -1}), 0);
    EXPECT_FALSE(_events->PointerPressed());
}

}  // namespace
}  // namespace engine
