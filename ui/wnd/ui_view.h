#pragma once
// The visual half of a sub-view embedded in a window: its element table, its controls, and
// the view class that hears their actions.

#include <vector>

#include "engine/prefab/ui_view_link.h"
#include "engine/scene/object.h"

namespace ui {

class UIComponent;
class UIViewClass;
class UIWnd;

class UIView : public engine::UIViewLink {
public:
    static constexpr int kMaxComponents = 50;

    engine::Ref<UIWnd> BelongedForm;
    UIViewClass* Controller = nullptr;

    // The first call remembers the window and initialises the view's controls with it.
    void Initialize(UIWnd* form);
    void UnInitialize();
    bool IsInitialized() const { return _isInitialized; }

private:
    std::vector<engine::Ref<UIComponent>> _uiComponents;
    bool _isInitialized = false;
};

}  // namespace ui
