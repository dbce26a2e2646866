#include "game/ui_gallery_widgets_wnd.h"

#include "engine/scene/game_object.h"
#include "ui/widget/ui_tab_bar.h"
#include "ui/widget/ui_tab_item.h"

namespace game {

void UIGalleryWidgetsWnd::OnResourceLoaded() { _tabs = GetComponent<ui::UITabBar>(ElemTabs); }

void UIGalleryWidgetsWnd::OnInitialize(const std::any&) {
    if (_tabs == nullptr) return;
    _tabs->InitTabItems({"Buttons", "Images", "Texts"}, 0);
    // Made tabs start at the bar's centre; the page spreads them in a row.
    const int n = _tabs->ItemCount();
    for (int i = 0; i < n; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(n - 1) / 2) * kTabStep;
        _tabs->ItemAt(i)->GetTransform()->SetLocalPosition({x, 0, 0});
    }
}

void UIGalleryWidgetsWnd::OnAction(const std::string& id, const std::any&) {
    // Every button of the page reports by name; "BtnNext" turns the page.
    SendAction(id == "BtnNext" ? "Next" : id);
}

}  // namespace game
