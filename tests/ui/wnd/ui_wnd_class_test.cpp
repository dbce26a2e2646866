/*
 * Follows a window class through its life: creation loads the prefab named by GetPath,
 * OnResourceLoaded binds elements by index, clicks arrive in OnAction and go on to the owner
 * through SendAction, and UpdateUI carries data the other way. Disposal cuts the owner off at
 * once, while the window itself stays listed until the next frame. Pooled windows return later
 * with the same class record and form. The prefabs are written by the fixture, so indexes in the
 * classes must match the element list there.
 */
#include "ui/wnd/ui_wnd_class.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../ui_test_util.h"
#include "engine/core/console.h"
#include "engine/render/text.h"
#include "ui/widget/ui_button.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace ui {
namespace {

// Clicks on "BtnOk" become the owner action "Ok" with a payload; "SetTitle" fills the title.
class UITestWnd : public UIWndClass {
public:
    std::string GetPath() const override { return "Test/UITestWnd"; }
    // Elements count from zero in the order the prefab lists them: BtnOk is 0 and Title is 1.
    void OnResourceLoaded() override { _title = GetComponent<engine::Text>(1); }
    void OnAction(const std::string& id, const std::any&) override {
        // The payload must stay an int, because the fixture's recorder casts it to int and
        // std::any_cast throws on any other type.
        if (id == "BtnOk") SendAction("Ok", 7);
    }
    void OnUpdateUI(const std::string& id, const std::any& param) override {
        // The key is tested before the cast, so a payload of another type under an unknown key is
        // never unpacked. For this key it must be a std::string; a plain literal would make the
        // cast throw.
        if (id == "SetTitle" && _title) _title->SetText(std::any_cast<std::string>(param));
    }
    engine::Text* Title() const { return _title; }

private:
    engine::Text* _title = nullptr;
};

// Binds an element its prefab lacks.
class UIBrokenWnd : public UIWndClass {
public:
    std::string GetPath() const override { return "Test/UIBrokenWnd"; }
    // The written prefab lists two elements, so index 5 is past the end and the binding yields
    // null.
    void OnResourceLoaded() override { _missing = GetComponent<engine::Text>(5); }
    engine::Text* _missing = nullptr;
};

// Names a path for which the fixture writes no prefab, to make creation fail.
class UINoAssetWnd : public UIWndClass {
public:
    std::string GetPath() const override { return "Test/Nothing"; }
};

class UIWndClassTest : public testing::UITest {
protected:
    void WriteContent() override {
        const std::string children =
            testing::ButtonObj("BtnOk", 0, 0) +
            R"(, {"name": "Title", "rect": {"sizeDelta": [400, 60], "anchoredPosition": [0, 300]},
                                                      "components": [{"type": "Text"}]})";
        const std::string elements = R"({"object": "BtnOk", "component": "UIButton"}, {"object": "Title"})";
        Write("Test/UITestWnd.prefab", testing::WndPrefab("UITestWnd", "", elements, children));
        Write("Test/UIBrokenWnd.prefab", testing::WndPrefab("UIBrokenWnd", "", elements, children));
    }
    // Collects actions from every window of a test, so its size also reveals a handler that fires
    // twice or after disposal.
    std::vector<std::pair<std::string, int>> actions;
    UIActionHandler Recorder() {
        return [this](const std::string& key, const std::any& p) {
            // An action without a payload is recorded as -1, which keeps it distinct from the 7
            // the test window sends.
            actions.emplace_back(key, p.has_value() ? std::any_cast<int>(p) : -1);
        };
    }
};

TEST_F(UIWndClassTest, ButtonClickReachesTheOwnerUntilTheWindowIsDisposed) {
    auto wnd = UIWndHelper::CreateWndClass<UITestWnd>(Recorder());
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(wnd->Form, nullptr);
    EXPECT_EQ(wnd->Form->FormPath, "Test/UITestWnd");
    Frame();
    Tap(kScreenW / 2, kScreenH / 2);
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, int>>{{"Ok", 7}}));

    wnd->UpdateUI("SetTitle", std::string("Hello"));
    wnd->UpdateUI("NoSuchKey", 3);  // unknown keys change nothing
    EXPECT_EQ(wnd->Title()->GetText(), "Hello");

    // Takes the owner's pointer by reference and clears it, so anything needed from the window has
    // to be read before this call.
    UIWndHelper::DisposeWndClass(wnd);
    EXPECT_EQ(wnd, nullptr);
    // Still listed and clickable this frame, but the owner hears nothing any more.
    EXPECT_EQ(root->WndCount(), 1);
    Tap(kScreenW / 2, kScreenH / 2);
    EXPECT_EQ(actions.size(), 1u);
    Frame();
    EXPECT_EQ(root->WndCount(), 0);
}

TEST_F(UIWndClassTest, PooledWindowComesBackAndADisposedOneListsUntilItsRemoval) {
    auto first = UIWndHelper::CreateWndClass<UITestWnd>(Recorder(), {}, true);
    ASSERT_NE(first, nullptr);
    UIWnd* form = first->Form;
    UIWndHelper::DisposeWndClass(first);
    // Created again in the same frame: the first is still listed, so a second instance opens.
    auto second = UIWndHelper::CreateWndClass<UITestWnd>(Recorder(), {}, true);
    ASSERT_NE(second, nullptr);
    // The first form can't be reused yet because it is still listed, so for this frame both
    // windows count.
    EXPECT_NE(second->Form, form);
    EXPECT_EQ(root->WndCount(), 2);
    Frame();
    EXPECT_EQ(root->WndCount(), 1);
    // Kept as raw pointers for comparison only, since disposal empties the owning pointer.
    UITestWnd* secondRecord = second.get();
    UIWnd* secondForm = second->Form;
    UIWndHelper::DisposeWndClass(second);
    Frame();
    // From the cache: the most recently released instance, same class record, same window.
    auto third = UIWndHelper::CreateWndClass<UITestWnd>(Recorder(), {}, true);
    ASSERT_NE(third, nullptr);
    // Both earlier instances are released by now, and the last one in is the first one out.
    EXPECT_EQ(third.get(), secondRecord);
    EXPECT_EQ(third->Form, secondForm);
    EXPECT_TRUE(third->Form->GetGameObject()->ActiveInHierarchy());
    Frame();
    Tap(kScreenW / 2, kScreenH / 2);
    // All three windows record into the same list, so a count of one shows that the reused window
    // no longer reports to the handler of its previous use.
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(UIWndClassTest, MissingElementIsReportedAndTheWindowStillWorks) {
    engine::ConsoleCapture capture;
    auto wnd = UIWndHelper::CreateWndClass<UIBrokenWnd>(Recorder());
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->_missing, nullptr);
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "element 5 of Test/UIBrokenWnd"));
    // Log lines and the class record name the window as it reads in code.
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "no engine::Text at element 5"));
    EXPECT_EQ(wnd->ClassName(), "ui::(anonymous namespace)::UIBrokenWnd");
    Frame();
    EXPECT_EQ(root->WndCount(), 1);
    EXPECT_TRUE(wnd->Form->IsCanvasEnabled());

    // A missing prefab gives the caller a null pointer, whereas a missing element still gives a
    // working window.
    EXPECT_EQ(UIWndHelper::CreateWndClass<UINoAssetWnd>(Recorder()), nullptr);
}

}  // namespace
}  // namespace ui
