#pragma once
// The debug panel's window: an id field, a count field, the button that runs the commands they
// name (TestGo), and one that enters the test level again.

#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class InputField;
}

namespace game {

class UITestGoPanel : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Debug/UITestGoPanel";
    enum Element : int { ElemTestId = 0, ElemTestCount = 1 };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnAction(const std::string& id, const std::any& param) override;

    engine::InputField* TestId() const { return _testId; }
    engine::InputField* TestCount() const { return _testCount; }

private:
    engine::InputField* _testId = nullptr;
    engine::InputField* _testCount = nullptr;
};

}  // namespace game
