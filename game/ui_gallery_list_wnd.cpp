/*
 * Shows several lists filled by one shared function. The lists are fetched by index when the
 * resource is loaded, and OnInitialize then gives each one its fill handler, its element count and
 * a first selection. FillItem derives label and colour from the item's index alone, so it needs no
 * state of the window.
 */
#include "game/ui_gallery_list_wnd.h"

#include <array>

#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"

namespace game {

namespace {
// The five tile colours of the art direction.
const std::array<engine::Color, 5> kTileColours = {
    engine::Color{0.910f, 0.290f, 0.373f, 1}, engine::Color{0.247f, 0.655f, 0.961f, 1},
    engine::Color{0.298f, 0.816f, 0.490f, 1}, engine::Color{1.0f, 0.824f, 0.247f, 1},
    engine::Color{0.651f, 0.424f, 1.0f, 1}};
// These values are positions in the item prefab's link, so they must follow the order of the
// elements there.
enum ItemElement : int { ItemLabel = 0, ItemImage = 1 };
}  // namespace

void UIGalleryListWnd::OnResourceLoaded() {
    for (int i = 0; i < kListCount; ++i) _lists[i] = GetComponent<ui::UIListView>(i);
}

void UIGalleryListWnd::OnInitialize(const std::any&) {
    for (ui::UIListView* list : _lists) {
        // A list that was not found stays null and is skipped, so the others still work.
        if (list == nullptr) continue;
        // Set before the amount, so that items enabled from then on are already filled by
        // FillItem.
        list->OnEnableItemHandler = &UIGalleryListWnd::FillItem;
        list->SetElementAmount(kElementCount);
        list->SelectElement(0, false);
    }
}

void UIGalleryListWnd::FillItem(ui::UIListViewItem* item) {
    engine::PrefabLink* link = item->PLink();
    if (link == nullptr) return;
    const int index = item->Index();
    // Indices start at 0 and labels at 1: index 7 reads "8" and takes colour 7 % 5 = 2. Both are
    // set on each call, since a pooled item may still show its former element.
    if (auto* label = link->Get<engine::Text>(ItemLabel)) label->SetText(std::to_string(index + 1));
    if (auto* image = link->Get<engine::Image>(ItemImage))
        image->SetColor(kTileColours[static_cast<size_t>(index) % kTileColours.size()]);
}

void UIGalleryListWnd::OnAction(const std::string& id, const std::any&) {
    SendAction(id == "BtnNext" ? "Next" : id);
}

}  // namespace game
