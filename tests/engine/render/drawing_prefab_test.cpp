/*
 * Turns a window written as prefab JSON into live components and checks that its properties and
 * object references arrive, then that they survive being written out again. The JSON is parsed and
 * instantiated, ExpectWindow inspects the tree, and the tree is serialized, reloaded and inspected
 * by the same function, so both passes answer to one list of expectations. A second test moves
 * between sprite key and sprite pointer on three kinds of component through their common
 * SpriteSlot base. The fixture registers the component types once for both tests.
 */
#include <gtest/gtest.h>

#include "engine/input/input_components.h"
#include "engine/input/input_field.h"
#include "engine/input/scroll_rect.h"
#include "engine/input/slider.h"
#include "engine/prefab/prefab.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/image.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/scene/rect_transform.h"
#include "render_test_util.h"

namespace engine {
namespace {

// Enums are written as numbers and read back in ExpectWindow as enumerators: RenderMode 1 is
// ScreenSpaceCamera, Image Type 1 is Sliced, Alignment 4 is MiddleCenter, MovementType 2 is
// Clamped. Renumbering one of these enums therefore breaks this test. Object references are paths
// that start below the window's root, such as "Hp/Fill", and FillRect and Content name no
// component because the field itself expects a RectTransform.
constexpr const char* kWindow = R"({
  "name": "UITestWnd",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [
    {"type": "Canvas", "RenderMode": 1, "SortingOrder": 2030},
    {"type": "CanvasScaler", "ReferenceResolution": [720, 1280], "MatchWidthOrHeight": 1},
    {"type": "GraphicRaycaster"}],
  "children": [
    {"name": "Panel", "rect": {"sizeDelta": [600, 640]},
     "components": [{"type": "Image", "Sprite": "UI/Common/Panel", "Type": 1, "Color": "#FFFFFFF0", "GrayAmount": 0.5}]},
    {"name": "Title", "rect": {"sizeDelta": [400, 80]},
     "components": [{"type": "Text", "Text": "胜利 <color=#FF7A1AFF>Victory</color>", "FontSize": 44, "FontStyle": 1,
                     "Alignment": 4, "RaycastTarget": false},
                    {"type": "Outline", "EffectDistance": 3}]},
    {"name": "Hp", "rect": {"sizeDelta": [400, 30]},
     "components": [{"type": "Slider", "FillRect": {"object": "Hp/Fill"},
                     "Value": 0.25, "Interactable": false}],
     "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                   "components": [{"type": "Image", "Sprite": "UI/Common/SliderFill", "Type": 1}]}]},
    {"name": "Code", "rect": {"sizeDelta": [400, 60]},
     "components": [{"type": "Image", "Sprite": "UI/Common/InputBg", "Type": 1},
                    {"type": "InputField", "TextComponent": {"object": "Code/Label", "component": "Text"},
                     "CharacterLimit": 12}],
     "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "components": [{"type": "Text"}]}]},
    {"name": "List", "rect": {"sizeDelta": [400, 300]},
     "components": [{"type": "RectMask2D"},
                    {"type": "ScrollRect", "Content": {"object": "List/Content"},
                     "Horizontal": false, "MovementType": 2}],
     "children": [{"name": "Content", "rect": {"sizeDelta": [400, 900]}}]},
    {"name": "Cell", "transform": {"position": [1, 2, 0]},
     "components": [{"type": "SpriteRenderer", "Sprite": "Star/Grid/GridSpriteAtlas/Grid101", "SortingOrder": 7,
                     "MaskInteraction": 1},
                    {"type": "BoxCollider2D", "Size": [0.66, 0.66]}]}]
})";

class DrawingPrefabTest : public testing::SceneTest {
protected:
    // GoogleTest calls this once, ahead of the first test of the suite, so the types are known
    // before a prefab names them.
    static void SetUpTestSuite() {
        RegisterRenderComponents();
        RegisterInputComponents();
    }
};

// Used on the first instance and on the reloaded copy. A failed ASSERT leaves only this function,
// so the calling test carries on after it.
void ExpectWindow(GameObject* root) {
    ASSERT_TRUE(root);
    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->Mode, RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->SortingOrder, 2030);
    EXPECT_FLOAT_EQ(root->GetComponent<CanvasScaler>()->MatchWidthOrHeight, 1);
    auto* panel = root->FindChild("Panel")->GetComponent<Image>();
    EXPECT_EQ(panel->SpriteKey(), "UI/Common/Panel");
    // A matching key proves only that the text was kept; this also requires that the key led to a
    // sprite not marked as a placeholder.
    EXPECT_FALSE(panel->GetSprite()->IsPlaceholder);
    EXPECT_EQ(panel->Type, ImageType::Sliced);
    // The alpha byte F0 is 240, and 240 / 255 is about 0.941, hence the tolerance of 0.01.
    EXPECT_NEAR(panel->GetColor().a, 0.94f, 0.01f);
    EXPECT_FLOAT_EQ(panel->GrayAmount, 0.5f);
    auto* title = root->FindChild("Title")->GetComponent<Text>();
    // The text is compared with its colour tag still in place and with its non-ASCII characters,
    // so both must pass through parsing and writing unchanged.
    EXPECT_EQ(title->GetText(), "胜利 <color=#FF7A1AFF>Victory</color>");
    EXPECT_EQ(title->Style, FontStyle::Bold);
    EXPECT_EQ(title->Alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(title->RaycastTarget);
    EXPECT_FLOAT_EQ(root->FindChild("Title")->GetComponent<Outline>()->EffectDistance, 3);
    auto* slider = root->FindChild("Hp")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    EXPECT_EQ(slider->FillRect.Get(), root->FindChild("Hp/Fill")->GetComponent<RectTransform>());
    // The JSON gives Fill an anchorMax x of 1, so on the first pass 0.25 can only come from the
    // slider applying its value.
    EXPECT_NEAR(slider->FillRect->AnchorMax().x, 0.25f, 1e-4f) << "the fill follows the value once awake";
    auto* field = root->FindChild("Code")->GetComponent<InputField>();
    EXPECT_EQ(field->TextComponent.Get(), root->FindChild("Code/Label")->GetComponent<Text>());
    EXPECT_EQ(field->CharacterLimit, 12);
    auto* scroll = root->FindChild("List")->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->Content.Get(), root->FindChild("List/Content")->GetComponent<RectTransform>());
    EXPECT_FALSE(scroll->Horizontal);
    EXPECT_EQ(scroll->Movement, MovementType::Clamped);
    auto* cell = root->FindChild("Cell")->GetComponent<SpriteRenderer>();
    EXPECT_EQ(cell->SortingOrder, 7);
    EXPECT_EQ(cell->MaskInteraction, MaskMode::VisibleInsideMask);
    EXPECT_FALSE(cell->GetSprite()->IsPlaceholder);
}

TEST_F(DrawingPrefabTest, WindowLoadsWithEveryPropertyAndSurvivesARoundTrip) {
    std::vector<std::string> faults;
    auto prefab = prefab::Prefab::Parse(kWindow, "Test/UITestWnd", &faults);
    ASSERT_TRUE(prefab);
    GameObject* root = prefab->Instantiate(nullptr, true, &faults);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
    ExpectWindow(root);

    // The live tree is serialized, not the parsed prefab, so what is tested is the components' own
    // state being written and read back. The same fault list is passed on, so a complaint from
    // either step shows up in the checks below.
    auto copy = prefab::Prefab::FromJson(prefab::Prefab::Serialize(root, &faults), "copy");
    EXPECT_TRUE(faults.empty()) << faults.front();
    ExpectWindow(copy->Instantiate(nullptr, true, &faults));
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// A sprite given directly replaces the key, so a prefab written back names what is shown,
// whichever component shows it.
TEST_F(DrawingPrefabTest, SpriteGivenDirectlyBringsItsKey) {
    SpritePtr cell = SpriteLibrary::Instance().Get("Star/Grid/GridSpriteAtlas/Grid101");
    ASSERT_TRUE(cell);
    GameObject* root = GameObject::Create("Root");
    GameObject* ui = GameObject::Create("Ui", root);
    ui->AddComponent<RectTransform>();
    // Image goes on a child that was given a RectTransform first, while the other two sit on the
    // plain root object.
    SpriteSlot* slots[] = {root->AddComponent<SpriteRenderer>(), root->AddComponent<SpriteMask>(),
                           ui->AddComponent<Image>()};
    for (SpriteSlot* slot : slots) {
        // Starting from a different key matters: the key read after SetSprite can then only have
        // come from the sprite that was passed in.
        slot->SetSpriteKey("UI/Common/Panel");
        EXPECT_EQ(slot->GetSprite()->Name, "UI/Common/Panel");
        slot->SetSprite(cell);
        EXPECT_EQ(slot->SpriteKey(), "Star/Grid/GridSpriteAtlas/Grid101");
        // Clearing the sprite must clear the key as well, or a prefab written afterwards would
        // still name a sprite that is no longer shown.
        slot->SetSprite(nullptr);
        EXPECT_EQ(slot->SpriteKey(), "");
    }
}

}  // namespace
}  // namespace engine
