#pragma once
// The short message bubble: a line of text that closes itself when its timer runs out.

#include <functional>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Text;
}

namespace ui {

class UITimer;

class UIBubble : public UIWndClass {
public:
    static constexpr const char* kPath = "Common/UIBubble";
    enum Element : int { ElemText = 0, ElemTimer = 1 };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnUninitialize() override;

    void SetInfo(const std::string& info);
    // Called once when the bubble's time is up.
    void SetCloseCallback(std::function<void()> onClose) { _onClose = std::move(onClose); }
    const std::string& Info() const { return _info; }

private:
    engine::Text* _text = nullptr;
    UITimer* _timer = nullptr;
    std::string _info;
    std::function<void()> _onClose;
};

}  // namespace ui
