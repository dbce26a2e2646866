#include "ui/list/ui_list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../ui_test_util.h"
#include "engine/core/console.h"
#include "engine/prefab/prefab.h"
#include "engine/scene/rect_transform.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {
namespace {

// A window with a 300 x 400 list centred on the screen, items 100 x 50.
std::string ListWnd(const std::string& listSettings) {
    // The text stops inside the UIListView component so that extra settings can join it. The comma
    // is added here, so callers pass settings without a leading one and an empty string still
    // gives valid JSON. Scroll stretches over the list and so takes its 300 x 400 size.
    const std::string list = R"({"name": "List", "rect": {"sizeDelta": [300, 400]},
      "components": [{"type": "UIListView", "ZeroTipsObj": {"object": "List/Zero"})" +
                             (listSettings.empty() ? "" : ", " + listSettings) + R"(}],
      "children": [
        {"name": "Scroll", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Image", "Color": "#00000000"}, {"type": "RectMask2D"},
                        {"type": "ScrollRect", "Content": {"object": "List/Scroll/Content"},
                         "Viewport": {"object": "List/Scroll"}, "Inertia": false, "MovementType": 2}],
         "children": [{"name": "Content", "rect": {},
                       "children": [{"name": "Item", "rect": {"sizeDelta": [100, 50]},
                                     "components": [{"type": "Image"}, {"type": "UIListViewItem"}]}]}]},
        {"name": "Zero", "rect": {"sizeDelta": [10, 10]}}]})";
    return testing::WndPrefab("ListWnd", "", "", list);
}

class UIListViewTest : public testing::UITest {
protected:
    // Returns the list after one frame has run with the window open. The pointer belongs to the
    // window's object tree, so use it while that window is open.
    UIListView* Open(const std::string& listSettings) {
        auto prefab = engine::prefab::Prefab::Parse(ListWnd(listSettings), "ListWnd");
        auto* wnd = prefab->Instantiate(nullptr, false)->GetComponent<UIWnd>();
        wnd->FormPath = "ListWnd";
        root->OpenWnd(wnd, true);
        Frame();
        return wnd->GetGameObject()->FindChild("List")->GetComponent<UIListView>();
    }
    // An element without a rectangle gives {-1, -1}, a corner that no expected value uses, so a
    // missing element fails the comparison instead of dereferencing null.
    static std::pair<int, int> TopLeft(const UIListView* list, int i) {
        const stRect* r = list->ElementRect(i);
        return r ? std::pair<int, int>{r->m_left, r->m_top} : std::pair<int, int>{-1, -1};
    }
    // The list's top-left corner on the screen.
    const float listLeft = kScreenW / 2 - 150, listTop = kScreenH / 2 + 200;
};

TEST_F(UIListViewTest, EachTypeLaysItsElementsOut) {
    struct Case {
        const char* Settings;
        int Element;
        std::pair<int, int> TopLeft;
    };
    // Positions follow from item size plus spacing: in the first spaced case element 2 starts at 2
    // x (50 + 10) = 120 down. In the spaced column case six items end at 350 and a seventh would
    // end at 410, past 400, so element 6 opens the second column at x = 110.
    const std::vector<Case> cases = {
        {R"("ListType": 0)", 2, {0, -100}},
        {R"("ListType": 0, "ElementSpacing": [10, 10])", 2, {0, -120}},
        {R"("ListType": 1)", 2, {200, 0}},
        {R"("ListType": 1, "ElementSpacing": [10, 10])", 2, {220, 0}},
        // Three 100-wide items fill a 300-wide row; with spacing 10 the third would end at 320.
        {R"("ListType": 2)", 3, {0, -50}},
        {R"("ListType": 2)", 5, {200, -50}},
        {R"("ListType": 2, "ElementSpacing": [10, 10])", 2, {0, -60}},
        {R"("ListType": 2, "ElementSpacing": [10, 10])", 3, {110, -60}},
        // Eight 50-high items fill a 400-high column.
        {R"("ListType": 3)", 7, {0, -350}},
        {R"("ListType": 3)", 8, {100, 0}},
        {R"("ListType": 3, "ElementSpacing": [10, 10])", 6, {110, 0}},
        {R"("ListType": 0, "ElementLayoutOffset": 20)", 0, {0, -20}},
    };
    // A fresh window is opened for each case and closed at its end, so no layout carries over to
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Settings) + " element " + std::to_string(c.Element));
        UIListView* list = Open(std::string(c.Settings) + R"(, "ElementAmount": 10)");
        EXPECT_EQ(TopLeft(list, c.Element), c.TopLeft);
        UIListViewItem* item = list->GetElemenet(c.Element);
        ASSERT_NE(item, nullptr);
        const engine::Vector2 placed = item->GetComponent<engine::RectTransform>()->AnchoredPosition();
        // The object's real position must agree with the rectangle the list worked out, otherwise
        // hit tests and drawing would part from the layout.
        EXPECT_EQ(placed,
                  engine::Vector2(static_cast<float>(c.TopLeft.first), static_cast<float>(c.TopLeft.second)));
        EXPECT_EQ(item->GetGameObject()->Name(), "Item_" + std::to_string(c.Element));
        root->CloseWnd(list->BelongedForm.Get());
        Frame();
    }
}

TEST_F(UIListViewTest, ShortListsSitInTheMiddleOfTheirArea) {
    struct Case {
        const char* Settings;
        int Amount;
        engine::Vector2 Shift;
    };
    // The area is 300 x 400, the items 100 x 50.
    const std::vector<Case> cases = {
        // Two columns of 100 with 10 between them fill 210 of 300: 45 on either side.
        {R"("ListType": 1, "ElementSpacing": [10, 10])", 2, {45, 0}},
        {R"("ListType": 2, "ElementSpacing": [10, 10])", 3, {45, 0}},
        // A short row stays under the grid's columns.
        {R"("ListType": 2, "ElementSpacing": [10, 10])", 1, {45, 0}},
        {R"("ListType": 2)", 2, {0, 0}},
        // Three rows of 50 with 10 between them fill 170 of 400: 115 above and below.
        {R"("ListType": 0, "ElementSpacing": [10, 10])", 3, {0, -115}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Settings) + " amount " + std::to_string(c.Amount));
        UIListView* list =
            Open(std::string(c.Settings) + R"(, "AutoCenteredElements": true, "ElementAmount": )" +
                 std::to_string(c.Amount));
        EXPECT_EQ(list->GetContent()->AnchoredPosition(), c.Shift);
        root->CloseWnd(list->BelongedForm.Get());
        Frame();
    }
}

TEST_F(UIListViewTest, OwnSizesZeroTipsAndARefusedSizeList) {
    UIListView* list = Open(R"("ListType": 0)");
    // With sizes of their own, elements stack by their real heights: the third starts at 30 + 80 =
    // 110. The total of 130 is below the 400 area, so the content keeps the area's size.
    list->SetElementAmount(3, {{100, 30}, {100, 80}, {100, 20}});
    EXPECT_EQ(TopLeft(list, 2), (std::pair<int, int>{0, -110}));
    EXPECT_EQ(list->GetContentSize(), engine::Vector2(300, 400));  // never smaller than its area
    EXPECT_FALSE(list->BelongedForm->GetGameObject()->FindChild("List/Zero")->ActiveSelf());

    engine::ConsoleCapture capture;
    // One size for two elements is refused as a whole: the error is logged and the earlier three
    // elements stay.
    list->SetElementAmount(2, {{100, 30}});
    EXPECT_TRUE(capture.Contains("List element amount is not equal to the count of elementsSize!!!"));
    EXPECT_EQ(list->GetElementAmount(), 3);

    // Emptying the list shows the tips object and moves the three items to the pool, still as
    // children of the content. The search below therefore includes inactive objects, and passes
    // over the template by its name.
    list->SetElementAmount(0);
    EXPECT_TRUE(list->BelongedForm->GetGameObject()->FindChild("List/Zero")->ActiveSelf());
    EXPECT_TRUE(list->LiveItems().empty());
    EXPECT_EQ(list->PooledCount(), 3);
    for (auto* o : list->GetContent()->GetComponentsInChildren<UIListViewItem>(true))
        EXPECT_TRUE(o->GetGameObject()->Name().ends_with("_Template") || !o->IsShown());
}

TEST_F(UIListViewTest, OptimisedListKeepsOnlyTheItemsItShows) {
    UIListView* list = Open(R"("ListType": 0, "UseOptimized": true)");
    int filled = 0;
    list->OnEnableItemHandler = [&](UIListViewItem*) { ++filled; };
    list->SetElementAmount(1000);
    // Eight rows fit the area, and the one crossing its bottom edge.
    EXPECT_EQ(static_cast<int>(list->LiveItems().size()), 9);
    // The handler runs once for each item put on show, not for all 1000 elements.
    EXPECT_EQ(filled, 9);
    EXPECT_EQ(list->GetContentSize().y, 50000);

    // 5000 / 50 = 100, so element 100 is now the top row. Element 0 has left the view and has no
    // item object, which is why its lookup gives null.
    list->GetContent()->SetAnchoredPosition({0, 5000});
    Frame();
    EXPECT_EQ(list->GetElemenet(0), nullptr);
    ASSERT_NE(list->GetElemenet(100), nullptr);
    EXPECT_EQ(list->GetElemenet(100)->Index(), 100);
    EXPECT_LE(list->ItemObjectCount(), 10);
    // The scroll value is the offset divided by the content height less the area height, 5000 /
    // 49600 or about 0.101, and it grows towards the end of the list.
    EXPECT_NEAR(list->GetScrollValue().y, 5000.0f / (50000 - 400), 1e-4f);

    // Scrolling the whole list through never makes more item objects than fit.
    for (int y = 0; y <= 49600; y += 137) {
        // A step of 137 is not a multiple of the row height, so rows get cut at varying points.
        // The last offset is 362 x 137 = 49594, whose view reaches 49994 and so takes in element
        // 999.
        list->GetContent()->SetAnchoredPosition({0, static_cast<float>(y)});
        Frame();
    }
    EXPECT_LE(list->ItemObjectCount(), 10);
    EXPECT_NE(list->GetElemenet(999), nullptr);
}

TEST_F(UIListViewTest, SelectionReportsChangesOnly) {
    UIListView* list = Open(R"("ListType": 0, "ElementAmount": 5)");
    std::vector<std::pair<int, int>> reports;
    list->SelectedChangedHandler = [&](UIListViewItem* now, UIListViewItem* last) {
        // A missing item is written as -1, so {2, -1} reads as element 2 chosen with nothing
        // selected before.
        reports.emplace_back(now ? now->Index() : -1, last ? last->Index() : -1);
    };
    struct Step {
        int Index;
        bool Dispatch;
        bool Always;
        std::vector<std::pair<int, int>> Expected;
    };
    // The steps build on each other, so their order matters: the last one reports 3 as the old
    // index because the quiet steps did select it. Always-dispatch reports even when the dispatch
    // argument is false.
    const std::vector<Step> steps = {
        {2, true, false, {{2, -1}}}, {2, true, false, {}},  // the same index again
        {3, false, false, {}},                              // a change, told to stay quiet
        {3, false, true, {{3, 3}}},                         // the same index with always-dispatch
        {1, true, true, {{1, 3}}},
    };
    for (const Step& s : steps) {
        reports.clear();
        list->m_alwaysDispatchSelectedChangeEvent = s.Always;
        list->SelectElement(s.Index, s.Dispatch);
        EXPECT_EQ(reports, s.Expected) << s.Index;
        // The index must move even when the change was not reported.
        EXPECT_EQ(list->GetSelectedIndex(), s.Index);
    }

    // A tap on the fourth item selects it through its pointer listener.
    list->m_alwaysDispatchSelectedChangeEvent = false;
    reports.clear();
    // 175 below the list's top falls in the row from 150 to 200, which is element 3. Element 1 was
    // left selected by the last step, hence {3, 1}.
    Tap(listLeft + 50, listTop - 175);
    Frame();
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{3, 1}}));
}

TEST_F(UIListViewTest, DragOnAnItemScrollsTheListAndClicksNothing) {
    // Thirty rows make 1500 of content, leaving 1100 to scroll, so the 200 drag does not run into
    // the end.
    UIListView* list = Open(R"("ListType": 0, "ElementAmount": 30)");
    int selections = 0;
    list->SelectedChangedHandler = [&](UIListViewItem*, UIListViewItem*) { ++selections; };
    const float x = listLeft + 50, y = listTop - 100;
    Press(x, y);
    for (int i = 1; i <= 10; ++i) {
        Move(x, y + 20.0f * static_cast<float>(i));
        Frame();
    }
    Release(x, y + 200);
    Frame();
    // The tolerance is wider than one 20 px move, so a drag that takes hold one move late, ending
    // at 180, still passes.
    EXPECT_NEAR(list->GetContent()->AnchoredPosition().y, 200, 25);
    EXPECT_EQ(selections, 0);
}

TEST_F(UIListViewTest, TheMouseWheelScrollsTheListUnderThePointer) {
    UIListView* list = Open(R"("ListType": 0, "UseOptimized": true, "ElementAmount": 1000)");
    int scrolled = 0;
    list->ScrollChangedHandler = [&] { ++scrolled; };
    // Over an item: the item's pointer listener passes the wheel on to the list's area.
    root->GetEventSystem()->PushScroll({listLeft + 50, listTop - 100}, {0, -2});
    Frame();
    EXPECT_FLOAT_EQ(list->GetContent()->AnchoredPosition().y, 120);
    EXPECT_EQ(scrolled, 1);
    // The rows scrolled out went to the pool and the rows scrolled in were made.
    EXPECT_EQ(list->GetElemenet(1), nullptr);
    EXPECT_NE(list->GetElemenet(2), nullptr);
    EXPECT_NE(list->GetElemenet(10), nullptr);
    // Beside the list nothing scrolls.
    root->GetEventSystem()->PushScroll({listLeft - 50, listTop - 100}, {0, -2});
    Frame();
    EXPECT_FLOAT_EQ(list->GetContent()->AnchoredPosition().y, 120);
}

TEST_F(UIListViewTest, EntryAnimationMovesTheFirstItemsInFromTheirSide) {
    UIListView* list = Open(R"("ListType": 0, "ElementAmount": 8)");
    const float rest = list->GetElemenet(0)->GetTransform()->LocalPosition().x;
    // The last argument is the index of the last item to move, so 3 animates items 0 to 3 and
    // returns 4. Those items start one list width, 300, to the left, and item 4 stays at rest.
    EXPECT_EQ(list->SetIntoAni(UIListViewIntoAniType::Left2Right, 0.3f, 0.05f, 3), 4);
    EXPECT_FLOAT_EQ(list->GetElemenet(3)->GetTransform()->LocalPosition().x, rest - 300);
    EXPECT_FLOAT_EQ(list->GetElemenet(4)->GetTransform()->LocalPosition().x, rest);
    // Zero here takes in all eight items. This second animation starts while the first is
    // unfinished, so x returning to rest shows that the sideways offset has not stuck.
    EXPECT_EQ(list->SetIntoAni(UIListViewIntoAniType::Top2Bottom, 0.3f, 0.05f, 0), 8);
    Frames(40);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(list->GetElemenet(i)->GetTransform()->LocalPosition().x, rest, 1e-3f);
}

TEST_F(UIListViewTest, MovesAnElementIntoView) {
    UIListView* list = Open(R"("ListType": 0, "ElementAmount": 30)");
    // With true the content jumps at once, so no frame is needed before the check: 1050 - 400 =
    // 650.
    list->MoveElementInScrollArea(20, true);
    // Element 20 spans -1000..-1050: its bottom meets the area's bottom.
    EXPECT_FLOAT_EQ(list->GetContent()->AnchoredPosition().y, 650);
    EXPECT_TRUE(list->IsElementInScrollArea(20));
    EXPECT_FALSE(list->IsElementInScrollArea(0));
    // Element 2 lies above the view, so its top edge is brought to the area's top, at 100. With
    // false the move takes time, hence the frames before the check.
    list->MoveElementInScrollArea(2, false);
    Frames(20);
    EXPECT_NEAR(list->GetContent()->AnchoredPosition().y, 100, 1e-3f);
}

}  // namespace
}  // namespace ui
