/*
 * Draws the sign-in calendar from the shared SignInData and sends taps to its owner as action
 * keys; it makes no request itself. The owner drives it through update ids: each one rebuilds the
 * view, and a refresh also plays the list's entrance while a success plays the stamp. The list
 * calls FillCell for its items, so the handler is attached when the resource loads, before the
 * first element amount is set. The only state kept here is the failure flag and the language
 * listener, both set up again on each initialization.
 */
#include "game/systems/sign_in/ui_sign_in_pop_up.h"

#include <algorithm>
#include <charconv>

#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/tween/ease.h"
#include "engine/tween/tweens.h"
#include "game/data/data_mgr.h"
#include "game/data/sign_in_data.h"
#include "localize/localize_mgr.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_dyn_image.h"

namespace game {

namespace {

constexpr float kIntoAniTime = 0.5f;
constexpr float kIntoAniInterval = 0.1f;
constexpr float kStampFromScale = 2.25f;
constexpr float kStampTime = 0.5f;

// Parts missing from the prefab arrive as null and are skipped, so callers need no check of their
// own.
void SetShown(engine::Component* c, bool shown) {
    if (c != nullptr) c->GetGameObject()->SetActive(shown);
}

// Gives null for a null item, an item without a link, or an absent part, so one check at the call
// covers all three.
template <class T>
T* CellPart(const ui::UIListViewItem* item, int index) {
    engine::PrefabLink* link = item != nullptr ? item->PLink() : nullptr;
    return link != nullptr ? link->Get<T>(index) : nullptr;
}

}  // namespace

const SignInData* UISignInPopUp::Data() {
    return DataMgr::IsValidate() ? DataMgr::GetInstance()->SignInData.get() : nullptr;
}

void UISignInPopUp::OnResourceLoaded() {
    _uiScrollViewListView = GetComponent<ui::UIListView>(ElemScrollViewListView);
    _uiCloseBtnButton = GetComponent<ui::UIButton>(ElemCloseBtn);
    _uiSignInBtnButton = GetComponent<ui::UIButton>(ElemSignInBtn);
    _uiDoubleSignInBtnButton = GetComponent<ui::UIButton>(ElemDoubleSignInBtn);
    _uiDoubleSignInTextText = GetComponent<engine::Text>(ElemDoubleSignInText);
    _uiTempSignRectTransform = GetComponent<engine::RectTransform>(ElemTempSign);
    if (_uiScrollViewListView != nullptr)
        _uiScrollViewListView->OnEnableItemHandler = [this](ui::UIListViewItem* item) { FillCell(item); };
}

void UISignInPopUp::OnInitialize(const std::any&) {
    _signInFailed = false;
    // The caption is the only localized text this class writes, so a language change needs no full
    // refresh.
    if (localize::LocalizeMgr::IsValidate())
        _languageListener =
            localize::LocalizeMgr::GetInstance()->AddLanguageChangedCallback([this] { SetDoubleCaption(); });
}

void UISignInPopUp::OnUninitialize() {
    // Zero means no listener is held. The id is cleared even when the localize manager is already
    // gone.
    if (_languageListener != 0 && localize::LocalizeMgr::IsValidate())
        localize::LocalizeMgr::GetInstance()->RemoveLanguageChangedCallback(_languageListener);
    _languageListener = 0;
}

void UISignInPopUp::OnUpdateUI(const std::string& id, const std::any&) {
    if (id == "RefreshSignInData") {
        RefreshView();
        if (_uiScrollViewListView != nullptr)
            _uiScrollViewListView->SetIntoAni(ui::UIListViewIntoAniType::Right2Left, kIntoAniTime,
                                              kIntoAniInterval, 0);
    } else if (id == "SignInSuccess") {
        // Refresh comes first: FillCell shows the claimed day's stamp at scale 1, and run after
        // PlayStamp it would undo the enlarged start.
        RefreshView();
        PlayStamp();
    } else if (id == "SignInFailed") {
        // Stays set until the next OnInitialize, so later refreshes keep the close button.
        _signInFailed = true;
        RefreshView();
    }
}

void UISignInPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "CloseBtn") {
        // The window does not close itself; the owner disposes of it on this key.
        SendAction("ClosePopUp");
    } else if (id == "TempSign" || id == "SignInBtn") {
        SendAction("SignInBtnClick");
    } else if (id == "DoubleSignInBtn") {
        SendAction("DoubleSignInBtnClick");
    }
}

void UISignInPopUp::RefreshView() {
    const SignInData* data = Data();
    // Missing data counts as signed in: the close button shows and no claim is offered, so the
    // window can still be left.
    const bool signedIn = data == nullptr || data->TodayIsSignIn();
    SetShown(_uiCloseBtnButton, signedIn || _signInFailed);
    // Both regular buttons stay hidden in every state; the claim goes through TempSign, which
    // OnAction treats like SignInBtn. With today unclaimed and no failure only TempSign shows, and
    // after a failure the close button joins it.
    SetShown(_uiSignInBtnButton, false);
    SetShown(_uiDoubleSignInBtnButton, false);
    SetShown(_uiTempSignRectTransform, !signedIn);
    // A calendar shorter than a week shows the days it has.
    if (_uiScrollViewListView != nullptr)
        _uiScrollViewListView->SetElementAmount(std::min(kLoopCount, data != nullptr ? data->Count() : 0));
    SetDoubleCaption();
}

void UISignInPopUp::SetDoubleCaption() {
    if (_uiDoubleSignInTextText == nullptr) return;
    const SignInData* data = Data();
    const bool special = data != nullptr && data->TodayIsSpecialDay();
    _uiDoubleSignInTextText->SetText(
        localize::LocalizeMgr::Text(special ? kSpecialDoubleTextId : kDoubleTextId));
}

std::string UISignInPopUp::CountText(float count) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), count);
    return "x" + std::string(buffer, result.ptr);
}

// Sets each part's visibility both ways, so a cell filled before for another day keeps nothing of
// its old look. For a plain day, status 0 shows the not-reached frame, 1 the reached frame with
// the claimable mark, and 2 the reached frame with the claimed mark and stamp. A special day has
// its own frame, mark and claimed mark instead.
void UISignInPopUp::FillCell(ui::UIListViewItem* item) const {
    const SignInData* data = Data();
    const RunningSignInInfo* day =
        data != nullptr && item != nullptr ? data->GetSignInInfoByIndex(item->Index()) : nullptr;
    if (day == nullptr) return;
    const bool special = day->special == 1;
    const engine::Color color = special ? kSpecialTextColor : kNormalTextColor;
    SetShown(CellPart<engine::Image>(item, CellReachedFrame), day->status != 0 && !special);
    SetShown(CellPart<engine::Image>(item, CellNotReachedFrame), day->status == 0 && !special);
    SetShown(CellPart<engine::Image>(item, CellSpecialFrame), special);
    if (auto* label = CellPart<engine::Text>(item, CellLabel)) label->SetColor(color);
    if (auto* number = CellPart<engine::Text>(item, CellDay)) {
        number->SetText(std::to_string(day->day));
        number->SetColor(color);
    }
    // A day without an award shows none.
    const bool hasAward = !day->award.empty();
    if (auto* icon = CellPart<ui::UIDynImage>(item, CellIcon)) {
        SetShown(icon, hasAward);
        if (hasAward) icon->SetImageAddr("DynIcon/" + std::to_string(day->award.front().propId));
    }
    if (auto* count = CellPart<engine::Text>(item, CellCount)) {
        SetShown(count, hasAward);
        if (hasAward) count->SetText(CountText(day->award.front().count));
        count->SetColor(color);
    }
    SetShown(CellPart<engine::Image>(item, CellClaimable), day->status == 1);
    SetShown(CellPart<engine::Image>(item, CellSpecialMark), special);
    SetShown(CellPart<engine::Image>(item, CellClaimedMark), !special && day->status == 2);
    SetShown(CellPart<engine::Image>(item, CellSpecialClaimedMark), special && day->status == 2);
    if (auto* stamp = CellPart<engine::Image>(item, CellStamp)) {
        SetShown(stamp, day->status == 2);
        // PlayStamp may have left this stamp enlarged, so each fill puts it back to full size.
        stamp->GetTransform()->SetLocalScale(engine::Vector3{1, 1, 1});
    }
}

void UISignInPopUp::PlayStamp() {
    const SignInData* data = Data();
    if (data == nullptr || _uiScrollViewListView == nullptr) return;
    // The cell may not exist at the moment; CellPart then passes the null on and the animation is
    // skipped.
    auto* stamp =
        CellPart<engine::Image>(_uiScrollViewListView->GetElemenet(data->GetSignInDayIndex()), CellStamp);
    if (stamp == nullptr) return;
    // The stamp starts at 2.25 times its size and settles to 1 in half a second. Being set here,
    // the start scale is in place before the tween begins.
    stamp->GetTransform()->SetLocalScale(engine::Vector3{kStampFromScale, kStampFromScale, 1});
    engine::Tweens::Scale(stamp->GetGameObject(), 1.0f, kStampTime).SetEase(engine::Ease::InOutBack);
}

}  // namespace game
