/*
 * Fills the box from its argument and passes button clicks to _handler; closing the window is left
 * to that handler.
 */
#include "ui/common/ui_msg_box.h"

#include "engine/render/text.h"
#include "ui/widget/ui_button.h"

namespace ui {

void UIMsgBox::OnResourceLoaded() {
    _title = GetComponent<engine::Text>(ElemTitle);
    _content = GetComponent<engine::Text>(ElemContent);
    _ok = GetComponent<UIButton>(ElemOk);
    _cancel = GetComponent<UIButton>(ElemCancel);
    _okText = GetComponent<engine::Text>(ElemOkText);
    _cancelText = GetComponent<engine::Text>(ElemCancelText);
}

void UIMsgBox::OnInitialize(const std::any& parameter) {
    // A parameter of another type gives a null pointer, not an exception; the box then gets empty
    // texts and a visible cancel button.
    const auto* arg = std::any_cast<UIMsgBoxArg>(&parameter);
    const UIMsgBoxArg fallback;
    const UIMsgBoxArg& a = arg ? *arg : fallback;
    if (_title) _title->SetText(a.Title);
    if (_content) _content->SetText(a.Content);
    if (_okText) _okText->SetText(a.OkText);
    if (_cancelText) _cancelText->SetText(a.CancelText);
    if (_ok) {
        _ok->IsAutoClickAction = false;
        _ok->onClick = {[this] { Report(UIMsgBoxResult::Ok); }};
    }
    if (_cancel) {
        _cancel->IsAutoClickAction = false;
        _cancel->onClick = {[this] { Report(UIMsgBoxResult::Cancel); }};
        _cancel->ExtSetActive(a.ShowCancel);
    }
}

void UIMsgBox::OnUninitialize() {
    // The click closures capture this, so they are removed when the window's use ends.
    if (_ok) _ok->onClick.clear();
    if (_cancel) _cancel->onClick.clear();
    _handler = nullptr;
}

void UIMsgBox::Report(UIMsgBoxResult result) {
    if (_handler) {
        // The handler may dispose the box, which clears _handler; the copy keeps the running
        // closure alive.
        auto handler = _handler;
        handler(result);
    }
}

}  // namespace ui
