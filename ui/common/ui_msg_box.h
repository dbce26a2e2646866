/*
 * Declares the box window and its argument: a button click goes through Report to _handler, and
 * whoever set that handler decides whether the box closes.
 */
#pragma once
// The message box: a title, a text and OK / cancel buttons that report to one handler.

#include <functional>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Text;
}

namespace ui {

class UIButton;

enum class UIMsgBoxResult : int { Ok = 0, Cancel = 1 };

// Texts left empty are shown empty by the box itself; the defaults are filled in by
// UICommon::ShowMsgBox.
struct UIMsgBoxArg {
    std::string Title;
    std::string Content;
    std::string OkText;
    std::string CancelText;
    bool ShowCancel = true;
};

class UIMsgBox : public UIWndClass {
public:
    static constexpr const char* kPath = "Common/UIMsgBox";
    enum Element : int {
        ElemTitle = 0,
        ElemContent = 1,
        ElemOk = 2,
        ElemCancel = 3,
        ElemOkText = 4,
        ElemCancelText = 5
    };

    // UICommon sets it after the window is created; while it is empty, as after OnUninitialize, an
    // answer goes nowhere.
    std::function<void(UIMsgBoxResult)> _handler;

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    // parameter: a UIMsgBoxArg.
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;

private:
    void Report(UIMsgBoxResult result);

    engine::Text* _title = nullptr;
    engine::Text* _content = nullptr;
    UIButton* _ok = nullptr;
    UIButton* _cancel = nullptr;
    engine::Text* _okText = nullptr;
    engine::Text* _cancelText = nullptr;
};

}  // namespace ui
