/*
 * Walks an object tree recursively into one shared list, whose size is also the stop test: once
 * limit is reached, every further call returns at once and later siblings are left out.
 */
#include "ui/wnd/ui_component_walk.h"

#include "engine/scene/game_object.h"
#include "ui/wnd/ui_component.h"

namespace ui {

namespace {
void Walk(engine::GameObject* go, int limit, std::vector<UIComponent*>& out) {
    if (static_cast<int>(out.size()) >= limit) return;
    if (auto* c = go->GetComponent<UIComponent>()) out.push_back(c);
    for (int i = 0; i < go->ChildCount(); ++i) Walk(go->GetChild(i), limit, out);
}
}  // namespace

void CollectUIComponents(engine::GameObject* root, int limit, std::vector<UIComponent*>& out) {
    out.clear();
    if (root != nullptr) Walk(root, limit, out);
}

}  // namespace ui
