#include "game/systems/rank/ui_rank_pop_up.h"

#include "engine/input/scroll_rect.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"
#include "game/data/data_mgr.h"
#include "game/data/rank_data.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_http_image.h"

namespace game {

namespace {

const RankData* Model() {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data != nullptr ? data->RankData.get() : nullptr;
}

void ShowAt(const engine::PrefabLink* link, int index, bool shown) {
    if (engine::GameObject* go = link != nullptr ? link->GetCacheGameObject(index) : nullptr)
        go->SetActive(shown);
}

void SetTextAt(const engine::PrefabLink* link, int index, const std::string& text) {
    if (auto* t = link != nullptr ? link->Get<engine::Text>(index) : nullptr) t->SetText(text);
}

void SetAvatarAt(const engine::PrefabLink* link, int index, const std::string& url) {
    if (auto* image = link != nullptr ? link->Get<ui::UIHttpImage>(index) : nullptr) {
        // An empty address keeps the default picture.
        if (image->ImageUrl != url || url.empty()) image->SetImageUrl(url);
    }
}

}  // namespace

void UIRankPopUp::OnResourceLoaded() {
    _uiScrollViewListView = GetComponent<ui::UIListView>(ElemScrollView);
    // Buttons and select marks are found by offset, so their order in Element must follow the
    // values of RankDataType: slot 1 takes elements 2 and 5.
    for (int i = 0; i < RankData::kTypeCount; ++i) {
        _tabButtons[static_cast<size_t>(i)] = GetComponent<ui::UIButton>(ElemTotalBtn + i);
        _selectLooks[static_cast<size_t>(i)] = GetGameObject(ElemTotalSelect + i);
    }
    _selfLine = GetComponent<engine::PrefabLink>(ElemSelf);
    if (_uiScrollViewListView != nullptr)
        _uiScrollViewListView->OnEnableItemHandler = [this](ui::UIListViewItem* item) { FillLine(item); };
}

void UIRankPopUp::OnInitialize(const std::any&) {
    _rankDataType = RankDataType::TotalRank;
    _curRankIndex = 0;
}

// Drops a pending re-enable of scrolling, so it does not fire after the window is taken down.
void UIRankPopUp::OnUninitialize() { _scrollBack.Kill(); }

void UIRankPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "CloseBtn") {
        SendAction("ClosePopUp");
    } else if (id == "TotalRankBtn") {
        OnTabClick(RankDataType::TotalRank);
    } else if (id == "WeekRankBtn") {
        OnTabClick(RankDataType::WeekRank);
    } else if (id == "DayRankBtn") {
        OnTabClick(RankDataType::DayRank);
    }
}

void UIRankPopUp::OnTabClick(RankDataType type) {
    if (type != _rankDataType) SendAction("ChangeType", type);
}

void UIRankPopUp::OnUpdateUI(const std::string& id, const std::any& param) {
    if (id != "RefreshData") return;
    if (const auto* type = std::any_cast<RankDataType>(&param)) SetViewType(*type);
}

void UIRankPopUp::SetViewType(RankDataType type) {
    if (!RankData::IsValidType(type)) return;
    _rankDataType = type;
    for (engine::GameObject* look : _selectLooks)
        if (look != nullptr) look->SetActive(false);
    if (engine::GameObject* look = _selectLooks[static_cast<size_t>(static_cast<int>(type) - 1)])
        look->SetActive(true);

    // The list starts at its top with scrolling held for a frame, so no leftover motion of the
    // previous ranking carries into this one.
    engine::ScrollRect* scroll = _uiScrollViewListView ? _uiScrollViewListView->GetScrollRect() : nullptr;
    if (scroll != nullptr) {
        scroll->StopMovement();
        scroll->SetEnabled(false);
    }
    if (_uiScrollViewListView) _uiScrollViewListView->ResetContentPosition();

    const RankData* model = Model();
    const RunningRankPlayerInfo* self = model != nullptr ? model->GetSelfRankInfoByType(type) : nullptr;
    if (self != nullptr) {
        SetTextAt(_selfLine, SelfRank, std::to_string(self->index));
        ShowAt(_selfLine, SelfRank, self->index > 0);
        ShowAt(_selfLine, SelfUnranked, self->index <= 0);
        SetAvatarAt(_selfLine, SelfAvatar, self->headUrl);
        SetTextAt(_selfLine, SelfName, self->playerName);
        SetTextAt(_selfLine, SelfScore, std::to_string(self->integral));
        _curRankIndex = self->index;
    }
    const RunningRankInfo* info = model != nullptr ? model->GetRankInfoByType(type) : nullptr;
    if (_uiScrollViewListView)
        _uiScrollViewListView->SetElementAmount(info != nullptr ? static_cast<int>(info->playerInfos.size())
                                                                : 0);

    _scrollBack.Kill();
    if (scroll != nullptr) {
        engine::Ref<engine::ScrollRect> held(scroll);
        _scrollBack = engine::Tweens::DelayedCall(0, [held] {
            if (engine::ScrollRect* s = held.Get()) s->SetEnabled(true);
        });
    }
}

void UIRankPopUp::FillLine(ui::UIListViewItem* item) {
    engine::PrefabLink* link = item != nullptr ? item->PLink() : nullptr;
    const RankData* model = Model();
    const RunningRankInfo* info = model != nullptr ? model->GetRankInfoByType(_rankDataType) : nullptr;
    // The order of the tests matters: a null item gives a null link, which ends the chain before
    // item->Index() is called.
    if (link == nullptr || info == nullptr || item->Index() < 0 ||
        item->Index() >= static_cast<int>(info->playerInfos.size()))
        return;
    const RunningRankPlayerInfo& line = info->playerInfos[static_cast<size_t>(item->Index())];
    // line.index is the rank counted from 1, not the position in the list: rank 2 shows the second
    // badge alone, and rank 4 the plain background alone.
    ShowAt(link, LineBadge1, line.index == 1);
    ShowAt(link, LineBadge2, line.index == 2);
    ShowAt(link, LineBadge3, line.index == 3);
    ShowAt(link, LinePlainBg, line.index > 3);
    SetTextAt(link, LineRank, std::to_string(line.index));
    SetAvatarAt(link, LineAvatar, line.headUrl);
    SetTextAt(link, LineName, line.playerName);
    SetTextAt(link, LineScore, std::to_string(line.integral));
    ShowAt(link, LineMark, false);
}

}  // namespace game
