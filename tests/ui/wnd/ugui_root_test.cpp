/*
 * Exercises the window root with windows built from prefab text instead of asset files. Each test
 * opens windows through the Open helper, which puts them on the window camera, then steps Frame()
 * before asserting list order, sorting orders, hide flags or raycasters. The step matters: a
 * closed window stays listed until the next frame, and a changed priority re-sorts there too. The
 * list runs from the bottom window at index 0 to the topmost at the end.
 */
#include "ui/wnd/ugui_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui_test_util.h"
#include "engine/core/console.h"
#include "engine/prefab/prefab.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"
#include "ui/widget/ui_button.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {
namespace {

class UGUIRootTest : public testing::UITest {
protected:
    // A window of that path, built from its prefab text and opened on the window camera.
    UIWnd* Open(const std::string& path, const std::string& settings = "", const std::string& children = "") {
        auto prefab = engine::prefab::Prefab::Parse(testing::WndPrefab(path, settings, "", children), path);
        engine::GameObject* go = prefab->Instantiate(nullptr, false);
        auto* wnd = go->GetComponent<UIWnd>();
        // Set before OpenWnd so that the window already carries its path when the root receives
        // it.
        wnd->FormPath = path;
        return root->OpenWnd(wnd, true);
    }
    // Follows the list order, so one comparison checks both the stacking and the numbers given to
    // it.
    std::vector<int> Orders() const {
        std::vector<int> out;
        for (int i = 0; i < root->WndCount(); ++i) out.push_back(root->WndAt(i)->GetSortingOrder());
        return out;
    }
};

TEST_F(UGUIRootTest, WindowsStackByPriorityThenOpeningAndRenumberAfterCloses) {
    UIWnd* a = Open("A");
    UIWnd* b = Open("B");
    UIWnd* top = Open("Top", R"("ShowPriority": 2)");
    Frame();
    // An order is priority times 1000 plus ten per place in the list: Top is third with priority
    // 2, so 2 * 1000 + 3 * 10 = 2030.
    EXPECT_EQ(Orders(), (std::vector<int>{10, 20, 2030}));
    EXPECT_EQ(top->GetCanvas()->SortingOrder, 2030);

    // A low window opened last still stacks under the higher priority.
    UIWnd* c = Open("C");
    Frame();
    EXPECT_EQ(root->WndAt(3), top);
    // Places count through the whole list across priorities, so C taking the third place moves Top
    // to the fourth and from 2030 to 2040.
    EXPECT_EQ(Orders(), (std::vector<int>{10, 20, 30, 2040}));

    root->CloseWnd(a);
    EXPECT_EQ(root->WndCount(), 4);  // listed until the next frame
    Frame();
    EXPECT_EQ(root->WndAt(0), b);
    EXPECT_EQ(root->WndAt(1), c);
    // The gap left by A is closed: B drops from 20 to 10, C from 30 to 20, and Top from 2040 to
    // 2030.
    EXPECT_EQ(Orders(), (std::vector<int>{10, 20, 2030}));

    // A raised priority re-sorts on the next frame.
    b->SetPriority(3);
    Frame();
    EXPECT_EQ(root->WndAt(2), b);
    // Back in its class, it keeps its newer opening order.
    b->RestorePriority();
    Frame();
    EXPECT_EQ(root->WndAt(0), c);
    EXPECT_EQ(root->WndAt(1), b);
}

TEST_F(UGUIRootTest, SortingOrderFormula) {
    UIWnd* w = Open("W");
    struct Case {
        int Priority, OpenOrder, Expected;
    };
    // The opening part wraps below 1000 so that it can't spill into the next priority: 105 gives
    // 1050, which wraps to 50, and 200 gives 2000, which wraps to 0 and leaves 9000 for priority
    // 9.
    for (const Case& c :
         {Case{0, 1, 10}, Case{2, 3, 2030}, Case{0, 99, 990}, Case{0, 105, 50}, Case{9, 200, 9000}})
        EXPECT_EQ(w->CalculateSortingOrder(c.Priority, c.OpenOrder), c.Expected) << c.OpenOrder;
    // Drawn as a screen overlay, a window sits above every camera window.
    auto prefab = engine::prefab::Prefab::Parse(testing::WndPrefab("O", "", "", ""), "O");
    auto* overlay = prefab->Instantiate(nullptr, false)->GetComponent<UIWnd>();
    root->OpenWnd(overlay, false);
    // The overlay adds 10000 to the usual 10, which is more than the 9990 that priority 9 can
    // reach with the largest opening part.
    EXPECT_EQ(overlay->CalculateSortingOrder(0, 1), 10010);
}

TEST_F(UGUIRootTest, SingletonReopenRaisesWithoutANewOpenAndOthersListTwice) {
    UIWnd* single = Open("Single");
    int opens = 0;
    // Added after the first Open, so the counter sees only what is raised from here on. It must
    // still be zero after the reopen.
    single->EventHandler.push_back([&](UIWndEventType e) { opens += e == UIWndEventType::Open; });
    Open("Other");
    Frame();
    EXPECT_EQ(root->WndAt(0), single);

    engine::ConsoleCapture capture;
    // Reopening hands back the same window and moves it to the top of the list, with no second
    // entry.
    EXPECT_EQ(root->OpenWnd(single, true), single);
    Frame();
    EXPECT_TRUE(capture.Contains("Open Singleton FormSingle"));
    EXPECT_EQ(root->WndCount(), 2);
    EXPECT_EQ(root->WndAt(1), single);
    EXPECT_EQ(opens, 0);

    UIWnd* first = Open("Multi", R"("IsSingleton": false)");
    UIWnd* second = Open("Multi", R"("IsSingleton": false)");
    Frame();
    EXPECT_NE(first, second);
    EXPECT_EQ(root->WndCount(), 4);
    // When two listed windows share a path, the lookup gives the one opened earlier.
    EXPECT_EQ(root->GetUnClosedWnd("Multi"), first);
}

TEST_F(UGUIRootTest, GroupsCloseEachOtherButNotTheNewcomer) {
    UIWnd* a = Open("A", R"("GroupId": 3)");
    UIWnd* free = Open("Free");
    UIWnd* b = Open("B", R"("GroupId": 3)");
    // Opening B marks A at once, within the call, but A leaves the list only in the next frame,
    // taking the count from three to two.
    EXPECT_TRUE(a->IsNeedClose());
    EXPECT_FALSE(b->IsNeedClose());
    EXPECT_FALSE(free->IsNeedClose());
    Frame();
    EXPECT_EQ(root->WndCount(), 2);
}

TEST_F(UGUIRootTest, CoveringWindowHidesWhatLiesBelowUntilItGoes) {
    UIWnd* custom = Open("Custom");
    UIWnd* keep = Open("Keep", R"("IsAlwaysKeepVisible": true)");
    UIWnd* plain = Open("Plain");
    UIWnd* cover = Open("Cover", R"("IsHideUnderForms": true)");
    UIWnd* above = Open("Above");
    // Hide reasons are separate flags. This one is set before the covering window takes effect, so
    // the two must combine and not replace each other.
    custom->Hide(HideByCustom, true);
    Frame();
    EXPECT_FALSE(above->IsHided());
    EXPECT_FALSE(cover->IsHided());
    EXPECT_TRUE(plain->IsHided());
    EXPECT_FALSE(plain->IsCanvasEnabled());
    EXPECT_EQ(plain->HideFlags(), HideByOtherForm);
    EXPECT_FALSE(keep->IsHided());
    EXPECT_EQ(custom->HideFlags(), HideByCustom | HideByOtherForm);

    // Closing the cover withdraws only the flag it caused. A window shows again once no flag is
    // left, which holds for Plain but not for Custom.
    root->CloseWnd(cover);
    Frame();
    EXPECT_FALSE(plain->IsHided());
    EXPECT_TRUE(plain->IsCanvasEnabled());
    // Its own reason remains.
    EXPECT_TRUE(custom->IsHided());
    EXPECT_EQ(custom->HideFlags(), HideByCustom);
}

// Input reaches windows from the top down to the first modal one, whatever their priority.
TEST_F(UGUIRootTest, ModalWindowBlocksInputBelowThroughThePointer) {
    int lowClicks = 0;
    UIWnd* low =
        Open("Low", "", testing::ButtonObj("Btn", 0, 0, 300, 300, R"(, "IsAutoClickAction": false)"));
    low->GetGameObject()->FindChild("Btn")->GetComponent<UIButton>()->onClick.push_back([&] { ++lowClicks; });
    // A small modal panel away from the button, and a window above it.
    UIWnd* modal =
        Open("Modal", R"("IsModal": true, "ShowPriority": 1)", testing::ButtonObj("Panel", 0, 500));
    UIWnd* top = Open("Top", R"("ShowPriority": 2)");
    Frame();
    EXPECT_TRUE(top->GetGraphicRaycaster()->Enabled());
    EXPECT_TRUE(modal->GetGraphicRaycaster()->Enabled());
    EXPECT_FALSE(low->GetGraphicRaycaster()->Enabled());
    // The centre of the screen lies on the low button and outside the modal panel, so the missing
    // click comes from the disabled raycaster and not from something drawn over the button.
    Tap(kScreenW / 2, kScreenH / 2);
    EXPECT_EQ(lowClicks, 0);

    root->CloseWnd(modal);
    Frame();
    Tap(kScreenW / 2, kScreenH / 2);
    EXPECT_EQ(lowClicks, 1);
}

TEST_F(UGUIRootTest, RefusesMissingWindowsAndConvertsLengths) {
    engine::ConsoleCapture capture;
    EXPECT_EQ(root->OpenWnd(nullptr, true), nullptr);
    EXPECT_TRUE(capture.Contains("Open Form Error Null Arg"));

    // The component goes onto an object without a canvas, and the error is logged while it is
    // being added, before any open.
    engine::GameObject* bare = engine::GameObject::Create("Bare");
    bare->AddComponent<UIWnd>();
    EXPECT_TRUE(capture.Contains("UIForm Must Attach On A Canvas!"));

    // A 1080-wide screen matches the width: 108 pixels are 72 canvas units.
    engine::Device::SetScreenSize(1080, 1920);
    UIWnd* w = Open("W");
    // 1080 pixels map to 720 canvas units, a factor of 2/3, and the second call must undo the
    // first exactly.
    EXPECT_FLOAT_EQ(w->ChangeScreenValueToForm(108), 72);
    EXPECT_FLOAT_EQ(w->ChangeFormValueToScreen(72), 108);
}

}  // namespace
}  // namespace ui
