/*
 * Ties a control to its window on the first Initialize only, so a later walk over the same objects
 * leaves that window in place, and passes the window on to controls below a given object.
 */
#include "ui/wnd/ui_component.h"

#include <vector>

#include "engine/scene/game_object.h"
#include "ui/list/ui_list_view.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

void UIComponent::Initialize(UIWnd* form) {
    if (_isInited) return;
    _isInited = true;
    BelongedForm = form;
}

void UIComponent::SetBelongedList(UIListView* list, int index) {
    BelongedListView = list;
    IndexInListView = index;
}

void UIComponent::InitializeComponent(engine::GameObject* root) {
    if (root == nullptr) return;
    std::vector<UIComponent*> found;
    root->GetComponentsInChildren(found, true);
    for (UIComponent* c : found) c->Initialize(BelongedForm.Get());
}

}  // namespace ui
