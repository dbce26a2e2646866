#pragma once
// Keeps an element above the rest of its window: an interface element gets a canvas of its own
// with the window's order plus an offset; anything else (effects inside windows) has that
// order set on every sprite below it.

#include "ui/wnd/ui_component.h"

namespace ui {

class UIDepthCtr : public UIComponent {
public:
    bool IsUI = true;
    int SortOffset = 1;

    void SetSortingOrder(int sortingOrder) override;
    void OnEnable() override;
};

}  // namespace ui
