/*
 * Ties the bubble's timer to its close callback and puts the message into its text element.
 */
#include "ui/common/ui_bubble.h"

#include "engine/render/text.h"
#include "ui/common/ui_timer.h"

namespace ui {

void UIBubble::OnResourceLoaded() {
    _text = GetComponent<engine::Text>(ElemText);
    _timer = GetComponent<UITimer>(ElemTimer);
    if (_timer != nullptr) {
        _timer->onTimer = [this] {
            // Moved out first, so the callback runs at most once and may dispose the bubble.
            auto done = std::move(_onClose);
            _onClose = nullptr;
            if (done) done();
        };
    }
}

void UIBubble::OnUninitialize() { _onClose = nullptr; }

void UIBubble::SetInfo(const std::string& info) {
    _info = info;
    if (_text != nullptr) _text->SetText(info);
}

}  // namespace ui
