#include "game/systems/star_box/ui_star_box_pop_up.h"

#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "framework/base/composite_format.h"
#include "framework/state/state_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/star_box_data.h"
#include "game/g_const.h"
#include "game/states/star_state_arg.h"
#include "localize/localize_mgr.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_lc_text.h"

namespace game {

namespace {

// A null link or a missing object is skipped, so optional prefab parts need no check at the call.
void ShowAt(const engine::PrefabLink* link, int index, bool shown) {
    if (engine::GameObject* go = link != nullptr ? link->GetCacheGameObject(index) : nullptr)
        go->SetActive(shown);
}

// Replaces whatever the button had, because Refresh and FillLevelLine run again and again on the
// same buttons; without the clear, three refreshes would make one tap send three claims. An empty
// listener leaves the button silent and is not stored, since calling an empty std::function
// throws.
void SetListener(ui::UIButton* button, std::function<void()> listener) {
    if (button == nullptr) return;
    button->IsAutoClickAction = false;
    button->onClick.clear();
    if (listener) button->onClick.push_back(std::move(listener));
}

}  // namespace

void UIStarBoxPopUp::OnResourceLoaded() {
    _uiProgressPosRectTransform = GetGameObject(ElemProgressPos);
    _uiProgressFillRectTransform = GetGameObject(ElemProgressFill);
    // The slots are found by offset from the first one, so the star elements, and likewise the box
    // elements, must be numbered without gaps.
    for (int i = 0; i < StarBoxData::kBoxCount; ++i) {
        _starSlots[static_cast<size_t>(i)] = GetComponent<engine::PrefabLink>(ElemStarSlot0 + i);
        _boxSlots[static_cast<size_t>(i)] = GetComponent<engine::PrefabLink>(ElemBoxSlot0 + i);
    }
    _uiTitleStarCountText = GetComponent<engine::Text>(ElemTitleStarCount);
    _pageTag = GetComponent<engine::PrefabLink>(ElemPageTag);
    _filterToggle = GetComponent<engine::PrefabLink>(ElemFilter);
    _uiScrollViewListView = GetComponent<ui::UIListView>(ElemScrollView);
    _uiBackBtnButton = GetComponent<ui::UIButton>(ElemBackBtn);
    _uiNextBtnButton = GetComponent<ui::UIButton>(ElemNextBtn);
    _uiPageTextText = GetComponent<engine::Text>(ElemPageText);
    if (_filterToggle != nullptr)
        SetListener(_filterToggle->Get<ui::UIButton>(FilterButton), [this] { OnFilterClick(); });
    if (_uiScrollViewListView != nullptr)
        _uiScrollViewListView->OnEnableItemHandler = [this](ui::UIListViewItem* item) {
            FillLevelLine(item);
        };
}

// Each opening starts unfiltered on the page the data suggests, or on 0 without data.
void UIStarBoxPopUp::OnInitialize(const std::any&) {
    _starBoxPageState = StarBoxPageState::Total;
    const StarBoxData* model = Model();
    _pageIndex = model != nullptr ? model->GetStartIndex() : 0;
}

const StarBoxData* UIStarBoxPopUp::Model() const {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data != nullptr ? data->StarBoxData.get() : nullptr;
}

// Must choose between the two lists in the same way as CurPage, or the page limits would belong to
// the other list.
int UIStarBoxPopUp::PageCount() const {
    const StarBoxData* model = Model();
    if (model == nullptr) return 0;
    return _starBoxPageState == StarBoxPageState::Total ? model->GetPageInfoLength()
                                                        : model->GetImperfectPageInfoLength();
}

const RunningStarBoxPageInfo& UIStarBoxPopUp::CurPage() const {
    // A reference is returned, so the no-data case needs an object that outlives the call. Its
    // empty level list makes callers draw an empty page.
    static const RunningStarBoxPageInfo none;
    const StarBoxData* model = Model();
    if (model == nullptr) return none;
    return _starBoxPageState == StarBoxPageState::Total ? model->GetPageInfoByIndex(_pageIndex)
                                                        : model->GetImperfectPageInfoByIndex(_pageIndex);
}

// Maps progress to the filled part of the bar, piece by piece: 0.15 gives 0.15, 0.45 gives 0.35,
// 0.75 stays 0.75, and 0.9 or more fills it. Any progress above zero shows at least a tenth, and
// zero or less shows nothing.
float UIStarBoxPopUp::FillShare(float p) {
    if (p <= 0) return 0;
    if (p < 0.3f) return p / 3 + 0.1f;
    if (p < 0.6f) return p - 0.1f;
    if (p < 0.9f) return p;
    return 1;
}

void UIStarBoxPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "CloseBtn") {
        SendAction("ClosePopUp");
    } else if (id == "BackBtn") {
        if (_pageIndex <= 0) return;
        --_pageIndex;
        Refresh();
    } else if (id == "NextBtn") {
        // With no pages the limit is -1, so index 0 already stops here.
        if (_pageIndex >= PageCount() - 1) return;
        ++_pageIndex;
        Refresh();
    }
}

void UIStarBoxPopUp::OnUpdateUI(const std::string& id, const std::any&) {
    if (id == "RefreshData") Refresh();
}

// An index into one list means nothing in the other, so each switch picks a new start: the first
// imperfect page, or the data's start page when going back to all.
void UIStarBoxPopUp::OnFilterClick() {
    if (_starBoxPageState == StarBoxPageState::Total) {
        _starBoxPageState = StarBoxPageState::Imperfect;
        _pageIndex = 0;
    } else {
        _starBoxPageState = StarBoxPageState::Total;
        const StarBoxData* model = Model();
        _pageIndex = model != nullptr ? model->GetStartIndex() : 0;
    }
    Refresh();
}

void UIStarBoxPopUp::SetBtnEnabled(ui::UIButton* button, bool enabled) {
    if (button == nullptr) return;
    button->SetEnabled(enabled);
    // The tint applies to an image on the button's own object; without one, only the enabled state
    // changes.
    if (auto* image = button->GetGameObject()->GetComponent<engine::Image>())
        image->SetColor(enabled ? engine::Color::White() : _btnGreyColor);
}

void UIStarBoxPopUp::Refresh() {
    const StarBoxData* model = Model();
    if (model == nullptr) return;

    // The bar sits 20 units right while the first box is still ahead, so the first opened box
    // shows on its left once the bar moves.
    if (_uiProgressPosRectTransform != nullptr) {
        const float x = 20.0f - 20.0f * static_cast<float>(model->GetCurProgressState());
        _uiProgressPosRectTransform->GetTransform()->SetLocalPosition({x, 0, 0});
    }
    if (_uiProgressFillRectTransform != nullptr) {
        if (engine::RectTransform* rt = _uiProgressFillRectTransform->GetTransform()->GetRectTransform()) {
            engine::Vector2 size = rt->SizeDelta();
            size.x = kBarWidth * FillShare(model->GetCurProgress());
            rt->SetSizeDelta(size);
        }
    }

    const int claimable = model->GetCanUnLockIndex();
    for (int i = 0; i < StarBoxData::kBoxCount; ++i) {
        const RunningStarBoxProgressInfo box = model->GetProgressInfoByIndex(i);
        const engine::PrefabLink* star = _starSlots[static_cast<size_t>(i)];
        const engine::PrefabLink* slot = _boxSlots[static_cast<size_t>(i)];
        const bool lit = box.state != StarBoxProgressState::Lock;
        ShowAt(star, StarLit, lit);
        ShowAt(star, StarUnlit, !lit);
        if (auto* threshold = star != nullptr ? star->Get<engine::Text>(StarThreshold) : nullptr)
            threshold->SetText(std::to_string(box.starCount));
        ShowAt(slot, BoxOpened, box.state == StarBoxProgressState::Open);
        ShowAt(slot, BoxClaim, box.state == StarBoxProgressState::Unlock);
        ShowAt(slot, BoxLocked, box.state == StarBoxProgressState::Lock);
        // Only the first claimable box answers: the server opens boxes in order.
        if (ui::UIButton* claim = slot != nullptr ? slot->Get<ui::UIButton>(BoxClaim) : nullptr) {
            SetListener(claim, i == claimable ? std::function<void()>([this] { SendAction("ClaimReward"); })
                                              : std::function<void()>());
        }
    }

    if (_uiTitleStarCountText)
        _uiTitleStarCountText->SetText("x " + std::to_string(model->GetCurStarCount()));

    const RunningStarBoxPageInfo& page = CurPage();
    const int pageCount = PageCount();
    const int lvCount = static_cast<int>(page.levelInfos.size());
    const bool hasLevels = lvCount > 0;
    if (_pageTag != nullptr) {
        if (auto* tag = _pageTag->Get<engine::Text>(TagText)) {
            // The page's whole span, also when the filter leaves out its finished levels.
            const int span = static_cast<int>(model->GetPageInfoByIndex(page.pageIndex).levelInfos.size());
            const int first = hasLevels ? page.pageIndex * StarBoxData::kLevelsPerPage + 1 : 0;
            const int last = hasLevels ? page.pageIndex * StarBoxData::kLevelsPerPage + span : 0;
            tag->SetText(
                fw::CompositeFormat::Format(localize::LocalizeMgr::Text(kTextLevelSpanId), first, last));
        }
        ShowAt(_pageTag, TagPerfect, page.state == StarBoxPageState::Total);
    }
    ShowAt(_filterToggle, FilterTick, _starBoxPageState == StarBoxPageState::Imperfect);

    if (_uiScrollViewListView != nullptr) {
        _uiScrollViewListView->SetElementAmount(lvCount);
        _uiScrollViewListView->SetIntoAni(ui::UIListViewIntoAniType::Right2Left, 0.5f, 0.05f, 0);
    }
    SetBtnEnabled(_uiBackBtnButton, _pageIndex > 0);
    SetBtnEnabled(_uiNextBtnButton, _pageIndex < pageCount - 1);
    if (_uiPageTextText) {
        _uiPageTextText->SetText(hasLevels ? std::to_string(_pageIndex + 1) + "/" + std::to_string(pageCount)
                                           : std::string("0/0"));
    }
}

void UIStarBoxPopUp::FillLevelLine(ui::UIListViewItem* item) {
    engine::PrefabLink* link = item != nullptr ? item->PLink() : nullptr;
    const RunningStarBoxPageInfo& page = CurPage();
    if (link == nullptr || item->Index() < 0 || item->Index() >= static_cast<int>(page.levelInfos.size()))
        return;
    const RunningStarBoxLevelInfo lv = page.levelInfos[static_cast<size_t>(item->Index())];
    if (auto* title = link->Get<engine::Text>(LineTitle))
        title->SetText(fw::CompositeFormat::Format(localize::LocalizeMgr::Text(kTextLevelId), lv.level));
    for (int k = 0; k < 3; ++k) ShowAt(link, LineStar0 + k, k < lv.starCount);
    const bool open = lv.state != StarBoxLevelState::Lock;
    ShowAt(link, LineReplay, open);
    ShowAt(link, LinePlaying, lv.state == StarBoxLevelState::Playing);
    ShowAt(link, LinePlayed, lv.state == StarBoxLevelState::Played);
    ShowAt(link, LineLock0, !open);
    ShowAt(link, LineLock1, !open);
    // The next level has not been played yet: its button plays it rather than replays it.
    if (engine::GameObject* replay = link->GetCacheGameObject(LineReplay)) {
        if (auto* caption = replay->GetComponentInChildren<ui::UILcText>()) {
            caption->LcTextId = lv.state == StarBoxLevelState::Playing ? kTextPlayId : kTextReplayId;
            caption->Refresh();
        }
    }
    SetListener(link->Get<ui::UIButton>(LineReplay),
                open ? std::function<void()>([this, level = lv.level] { ReplayLevel(level); })
                     : std::function<void()>());
}

void UIStarBoxPopUp::ReplayLevel(int level) {
    // Straight into the level, without the curtain the lobby's own way into a level draws.
    StarStateArg arg;
    arg.Mode = StarGameMode::Normal;
    arg.LevelId = level + kLvIdBase;
    if (fw::StateMgr::IsValidate()) fw::StateMgr::GetInstance()->ChangeState(GConst::StateKey::Star, arg);
    SendAction("ClosePopUp");
}

}  // namespace game
