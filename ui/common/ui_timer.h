#pragma once
// A one-shot countdown inside a window: it counts while its window is shown, calls onTimer once
// when the countdown is passed, and starts again from zero after its window hid or closed.

#include <functional>

#include "ui/wnd/ui_component.h"

namespace ui {

class UITimer : public UIComponent {
public:
    std::function<void()> onTimer;
    float countDown = 1.0f;

    bool IsWorking() const { return _isWork; }
    float Worked() const { return _worked; }

    void OnAppear() override { _isWork = true; }
    void OnHide() override { Stop(); }
    void OnClose() override { Stop(); }
    void Update() override;

private:
    void Stop() {
        _isWork = false;
        _worked = 0;
    }
    bool _isWork = false;
    float _worked = 0;
};

}  // namespace ui
