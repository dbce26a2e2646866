#pragma once
// A window's scrollable list or grid of items made from one template item.

#include "ui/wnd/ui_component.h"

namespace ui {

class UIListView : public UIComponent {};

}  // namespace ui
