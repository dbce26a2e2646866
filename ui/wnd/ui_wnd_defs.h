#pragma once
// The window manager's vocabulary: priority classes, hide reasons and window events.

namespace ui {

enum class UIWndPriority : int {
    Priority0 = 0,
    Priority1,
    Priority2,
    Priority3,
    Priority4,
    Priority5,
    Priority6,
    Priority7,
    Priority8,
    Priority9,
};

// Bit flags: a window is hidden while any is set.
enum UIWndHideFlag : int {
    HideByCustom = 1,     // its own code hid it
    HideByOtherForm = 2,  // a covering window above hides it
};

// Remove and RevertToHide exist for listeners that switch over every value; nothing raises them.
enum class UIWndEventType : int {
    Open = 0,
    Close = 1,
    Remove = 2,
    VisibleChanged = 3,
    PriorityChanged = 4,
    RevertToVisible = 5,
    RevertToHide = 6,
};

}  // namespace ui
