/*
 * Pages through the items of one stored GotAwardEvent, up to three cells at a time. A
 * "RefreshAwardData" update copies the event and returns to the first group; a "ClaimBtn" action
 * moves to the next group or, past the end, sends the whole event back as "ClaimBtnClick".
 * ShowGroup sets the number of cells, and FillCell, called by the list view for an enabled item,
 * finds the award item through _showAwardLv.
 */
#include "game/systems/award/ui_award_pop_up.h"

#include <algorithm>

#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_dyn_image.h"

namespace game {

void UIAwardPopUp::OnResourceLoaded() {
    _uiScrollViewListView = GetComponent<ui::UIListView>(ElemScrollViewListView);
    if (_uiScrollViewListView != nullptr)
        _uiScrollViewListView->OnEnableItemHandler = [this](ui::UIListViewItem* item) { FillCell(item); };
}

void UIAwardPopUp::OnUpdateUI(const std::string& id, const std::any& param) {
    if (id != "RefreshAwardData") return;
    const auto* award = std::any_cast<GotAwardEvent>(&param);
    if (award == nullptr) return;
    _gotAwardEvent = *award;
    _showAwardLv = 0;
    ShowGroup();
}

void UIAwardPopUp::OnAction(const std::string& id, const std::any&) {
    if (id != "ClaimBtn") return;
    ++_showAwardLv;
    // With 7 items the first claim leaves 7 - 3 = 4 and the second leaves 1, so both show another
    // group; the third gives -2 and reports the claim.
    const int remaining = static_cast<int>(_gotAwardEvent.AwardItemList.size()) - kGroupSize * _showAwardLv;
    if (remaining > 0) {
        ShowGroup();
    } else {
        SendAction("ClaimBtnClick", _gotAwardEvent);
    }
}

void UIAwardPopUp::ShowGroup() {
    // An empty grant leaves the cells as they were.
    if (_gotAwardEvent.AwardItemList.empty() || _uiScrollViewListView == nullptr) return;
    const int remaining = static_cast<int>(_gotAwardEvent.AwardItemList.size()) - kGroupSize * _showAwardLv;
    _uiScrollViewListView->SetElementAmount(std::min(std::max(remaining, 1), kGroupSize));
}

void UIAwardPopUp::FillCell(ui::UIListViewItem* item) const {
    engine::PrefabLink* link = item != nullptr ? item->PLink() : nullptr;
    if (link == nullptr) return;
    // Cell 1 of the second group is item 1 + 3 * 1 = 4; the check below skips a cell past the last
    // item.
    const size_t index = static_cast<size_t>(item->Index() + kGroupSize * _showAwardLv);
    if (index >= _gotAwardEvent.AwardItemList.size()) return;
    const PropItem& prop = _gotAwardEvent.AwardItemList[index];
    if (auto* icon = link->Get<ui::UIDynImage>(CellIcon))
        icon->SetImageAddr("DynIcon/" + std::to_string(prop.PropId));
    if (auto* count = link->Get<engine::Text>(CellCount)) count->SetText("x" + std::to_string(prop.Num));
}

}  // namespace game
