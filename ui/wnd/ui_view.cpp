/*
 * Binds a view's controls to its window and to the view, once until UnInitialize empties the list
 * and lets the next Initialize collect again.
 */
#include "ui/wnd/ui_view.h"

#include "ui/wnd/ui_component.h"
#include "ui/wnd/ui_component_walk.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

void UIView::Initialize(UIWnd* form) {
    if (_isInitialized) return;
    _isInitialized = true;
    BelongedForm = form;
    std::vector<UIComponent*> found;
    CollectUIComponents(GetGameObject(), kMaxComponents, found);
    _uiComponents.assign(found.begin(), found.end());
    for (auto& ref : _uiComponents) {
        if (UIComponent* c = ref.Get()) {
            c->Initialize(form);
            // Set even when the control's own Initialize returned early.
            c->BelongedView = this;
        }
    }
}

void UIView::UnInitialize() {
    _uiComponents.clear();
    _isInitialized = false;
}

}  // namespace ui
