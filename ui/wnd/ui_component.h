#pragma once
// Base of every window control that takes part in the window's life: it learns its window
// once, and hears when the window closes, hides, appears or changes its sorting order.

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

namespace ui {

class UIWnd;
class UIView;
class UIListView;

class UIComponent : public engine::Component {
public:
    engine::Ref<UIWnd> BelongedForm;
    engine::Ref<UIListView> BelongedListView;
    int IndexInListView = -1;
    engine::Ref<UIView> BelongedView;

    // The first call remembers the window; later calls change nothing.
    virtual void Initialize(UIWnd* form);
    virtual void OnClose() {}
    virtual void OnHide() {}
    virtual void OnAppear() {}
    virtual void SetSortingOrder(int sortingOrder) { (void)sortingOrder; }

    bool IsInited() const { return _isInited; }
    void SetBelongedList(UIListView* list, int index);
    // Initialises every UIComponent on root and below it (inactive ones too) with this
    // component's window.
    void InitializeComponent(engine::GameObject* root);

protected:
    bool _isInited = false;
};

}  // namespace ui
