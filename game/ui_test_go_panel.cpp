/*
 * Connects the debug window to TestGo and defines TestGo's panel functions for builds that have a
 * UI. One shared slot holds the window: showing fills it, hiding disposes of it, and the shown
 * state is read from it.
 */
#include "game/ui_test_go_panel.h"

#include <memory>

#include "engine/core/command_line.h"
#include "engine/input/input_field.h"
#include "game/test_go.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {
// Returned by reference so that callers can fill or dispose of the one slot itself.
std::shared_ptr<UITestGoPanel>& Panel() {
    static std::shared_ptr<UITestGoPanel> panel;
    return panel;
}
}  // namespace

void UITestGoPanel::OnResourceLoaded() {
    _testId = GetComponent<engine::InputField>(ElemTestId);
    _testCount = GetComponent<engine::InputField>(ElemTestCount);
}

void UITestGoPanel::OnAction(const std::string& id, const std::any& param) {
    (void)param;
    if (id == "TestBtn") {
        // A field that was not found counts as empty text, and an empty id matches no command.
        TestGo::RunCommand(_testId ? _testId->GetText() : std::string(),
                           _testCount ? _testCount->GetText() : std::string());
    } else if (id == "ChangeLvBtn") {
        TestGo::ChangeLv();
    }
}

bool TestGo::ShowPanelIfAsked() {
    if (!engine::CommandLine::Has(kPanelOption)) return false;
    // Asking again keeps the window that is already there. If creation gives nothing, the slot
    // stays empty and the result is false.
    if (!Panel()) Panel() = ui::UIWndHelper::CreateWndClass<UITestGoPanel>(nullptr, {}, false);
    return Panel() != nullptr;
}

void TestGo::HidePanel() { ui::UIWndHelper::DisposeWndClass(Panel()); }

bool TestGo::IsPanelShown() { return Panel() != nullptr; }

}  // namespace game
