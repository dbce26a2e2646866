/*
 * Gives an element its window's sorting order plus SortOffset: order 100 with offset 1 becomes
 * 101. Enabling the element applies the order its window has at that moment; without a window
 * nothing changes.
 */
#include "ui/widget/ui_depth_ctr.h"

#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

void UIDepthCtr::SetSortingOrder(int sortingOrder) {
    const int order = sortingOrder + SortOffset;
    engine::GameObject* go = GetGameObject();
    if (IsUI) {
        auto* canvas = go->GetComponent<engine::Canvas>();
        if (canvas == nullptr) canvas = go->AddComponent<engine::Canvas>();
        canvas->OverrideSorting = true;
        canvas->SortingOrder = order;
        // An existing canvas or raycaster is reused, so repeated calls add no duplicates.
        if (go->GetComponent<engine::GraphicRaycaster>() == nullptr)
            go->AddComponent<engine::GraphicRaycaster>();
        return;
    }
    std::vector<engine::SpriteRenderer*> sprites;
    go->GetComponentsInChildren(sprites, true);
    // All sprites get the same order, so any differences between their orders are lost.
    for (engine::SpriteRenderer* s : sprites) s->SortingOrder = order;
}

void UIDepthCtr::OnEnable() {
    if (UIWnd* form = BelongedForm.Get()) SetSortingOrder(form->GetSortingOrder());
}

}  // namespace ui
