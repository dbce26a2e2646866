#include "ui/common/ui_timer.h"

#include "engine/core/clock.h"

namespace ui {

void UITimer::Update() {
    if (!_isWork) return;
    _worked += engine::Time::DeltaTime();
    if (_worked <= countDown) return;
    _isWork = false;
    if (onTimer) {
        auto fire = onTimer;  // the callback may dispose the window that holds this timer
        fire();
    }
}

}  // namespace ui
