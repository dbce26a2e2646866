/*
 * Creates the shared bubbles, waiting indicator and message box and disposes them again. Several
 * bubbles can be open together, and each leaves through CloseBubble when its timer fires. The
 * indicator is only hidden when its last key goes, while a new message box replaces the old one.
 */
#include "ui/common/ui_common.h"

#include <algorithm>

#include "ui/common/ui_bubble.h"
#include "ui/common/ui_waiting.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace ui {

void UICommon::Uninitialize() {
    // The member list is emptied before the loop, so a CloseBubble call during disposal finds
    // nothing and cannot disturb the iteration.
    auto bubbles = std::move(_bubbles);
    _bubbles.clear();
    for (auto& b : bubbles) UIWndHelper::DisposeWndClass(b);
    CleanWaiting();
    CloseMsgBox();
}

void UICommon::ShowBubble(const std::string& info) {
    auto bubble = UIWndHelper::CreateWndClass<UIBubble>(nullptr, {}, true);
    if (!bubble) return;
    bubble->SetInfo(info);
    UIBubble* raw = bubble.get();
    bubble->SetCloseCallback([this, raw] { CloseBubble(raw); });
    _bubbles.push_back(std::move(bubble));
}

void UICommon::CloseBubble(UIBubble* bubble) {
    auto it =
        std::find_if(_bubbles.begin(), _bubbles.end(), [bubble](const auto& b) { return b.get() == bubble; });
    if (it == _bubbles.end()) return;
    // held keeps the bubble alive after the erase until its disposal is done.
    std::shared_ptr<UIBubble> held = std::move(*it);
    _bubbles.erase(it);
    UIWndHelper::DisposeWndClass(held);
}

void UICommon::ShowWaiting(const std::string& key, bool isShow, const std::string& tip) {
    (void)tip;
    auto it = std::find(_waitingKeyList.begin(), _waitingKeyList.end(), key);
    if (isShow) {
        // A key counts once however often it is shown, so a single hide releases it.
        if (it != _waitingKeyList.end()) return;
        _waitingKeyList.push_back(key);
        if (_waiting) {
            _waiting->ActiveWnd(true);
        } else {
            _waiting = UIWndHelper::CreateWndClass<UIWaiting>(nullptr, {}, true);
        }
        return;
    }
    if (it != _waitingKeyList.end()) _waitingKeyList.erase(it);
    // Kept for the next requester, only out of sight.
    if (_waitingKeyList.empty() && _waiting) _waiting->ActiveWnd(false);
}

void UICommon::CleanWaiting() {
    _waitingKeyList.clear();
    if (_waiting) UIWndHelper::DisposeWndClass(_waiting);
}

void UICommon::ShowMsgBox(const std::string& content, std::function<void(UIMsgBoxResult)> handler,
                          const std::string& title, const std::string& ok, const std::string& cancel,
                          bool showCancel) {
    // One box at a time: the previous one goes without its handler being called.
    CloseMsgBox();
    UIMsgBoxArg arg;
    arg.Title = title.empty() ? _msgBoxDefaultTitle : title;
    arg.Content = content;
    arg.OkText = ok.empty() ? _msgBoxDefaultOk : ok;
    arg.CancelText = cancel.empty() ? _msgBoxDefaultCancel : cancel;
    arg.ShowCancel = showCancel;
    _msgBoxHandler = std::move(handler);
    _msgBox = UIWndHelper::CreateWndClass<UIMsgBox>(nullptr, arg, false);
    if (!_msgBox) return;
    // The answer closes the box; the handler hears it first.
    _msgBox->_handler = [this](UIMsgBoxResult result) {
        // CloseMsgBox clears _msgBoxHandler, so it is copied first. The answer runs after the
        // close, which lets it open another box without that one being closed here.
        auto answer = _msgBoxHandler;
        CloseMsgBox();
        if (answer) answer(result);
    };
}

void UICommon::CloseMsgBox() {
    _msgBoxHandler = nullptr;
    if (_msgBox) UIWndHelper::DisposeWndClass(_msgBox);
}

}  // namespace ui
