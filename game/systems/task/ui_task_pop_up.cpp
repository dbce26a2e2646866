/*
 * Draws the two tabs from the shared TaskData and passes taps on to the owner through SendAction,
 * without changing task states itself. Tab taps and data refreshes both go through SetViewType,
 * which resizes the list; the list then has its items filled by FillLine, through the handler set
 * in OnResourceLoaded. Lines() picks the list of the current tab, so an item's index means
 * something only together with _uiTaskShowType. A one-shot timer that turns scrolling back on is
 * held in _scrollFrame and has to be removed before the window goes away.
 */
#include "game/systems/task/ui_task_pop_up.h"

#include <algorithm>

#include "engine/input/scroll_rect.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "framework/base/composite_format.h"
#include "framework/schedule/schedule_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/task_data.h"
#include "localize/localize_mgr.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_dyn_image.h"

namespace game {

namespace {

constexpr float kIntoAniTime = 0.5f;
constexpr float kIntoAniInterval = 0.05f;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kTwoDigits = 10;
// Award slot parts.
constexpr int kSlotIcon = 0;
constexpr int kSlotCount = 1;

// Accepts null, so callers can pass the result of a component lookup without testing it.
void SetShown(engine::Component* c, bool shown) {
    if (c != nullptr) c->GetGameObject()->SetActive(shown);
}

const TaskData* Data() { return DataMgr::IsValidate() ? DataMgr::GetInstance()->TaskData.get() : nullptr; }

bool AnyClaimable(const std::vector<RunningTaskInfo>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const RunningTaskInfo& l) { return l.state == RunningTaskInfo::kClaimable; });
}

// 5 gives "05" and 12 gives "12"; a number of three digits keeps them all.
std::string TwoDigits(int n) { return (n < kTwoDigits ? "0" : "") + std::to_string(n); }

}  // namespace

// The timer was given this window as its handler, so it is removed here even if OnUninitialize has
// not run. After OnUninitialize this does nothing, because the id is already zero.
UITaskPopUp::~UITaskPopUp() { StopFrameWait(); }

void UITaskPopUp::OnResourceLoaded() {
    _uiScrollViewListView = GetComponent<ui::UIListView>(ElemScrollViewListView);
    GetComponent<ui::UIButton>(ElemCloseBtn);
    GetComponent<ui::UIButton>(ElemTitleTask);
    GetComponent<ui::UIButton>(ElemTitleAchieve);
    _uiTitleTaskSelectRectTransform = GetComponent<engine::RectTransform>(ElemTitleTaskSelect);
    _uiTitleAchieveSelectRectTransform = GetComponent<engine::RectTransform>(ElemTitleAchieveSelect);
    _uiTaskRedHintImage = GetComponent<engine::Image>(ElemTaskRedHint);
    _uiAchievementRedHintImage = GetComponent<engine::Image>(ElemAchievementRedHint);
    _uiTaskCDTimeTextText = GetComponent<engine::Text>(ElemTaskCDTimeText);
    if (_uiScrollViewListView != nullptr)
        _uiScrollViewListView->OnEnableItemHandler = [this](ui::UIListViewItem* item) { FillLine(item); };
}

void UITaskPopUp::OnUninitialize() { StopFrameWait(); }

void UITaskPopUp::StopFrameWait() {
    if (_scrollFrame != 0 && fw::ScheduleMgr::IsValidate())
        fw::ScheduleMgr::GetInstance()->RemoveTimer(_scrollFrame);
    _scrollFrame = 0;
}

void UITaskPopUp::OnUpdateUI(const std::string& id, const std::any& param) {
    // Redraws the tab that is open. It calls SetViewType directly, as the check in OnAction would
    // skip a tab that is already selected.
    if (id == "RefreshData" || id == "RewardOver") {
        _shown = false;
        SetViewType(_uiTaskShowType);
    } else if (id == "UpdateTaskTime") {
        // The cast matches int exactly; a parameter of another integer type gives null and leaves
        // the text as it was.
        const int* seconds = std::any_cast<int>(&param);
        if (seconds != nullptr && _uiTaskCDTimeTextText != nullptr)
            _uiTaskCDTimeTextText->SetText(fw::CompositeFormat::Format(
                localize::LocalizeMgr::Text(kCountdownTextId), FormatTime(*seconds)));
    }
}

void UITaskPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "CloseBtn") {
        SendAction("ClosePopUp");
    } else if (id == "TitleTask") {
        // A tap on the open tab is ignored, so it does not reset the scroll position or replay the
        // entry animation.
        if (_uiTaskShowType != UITaskShowType::Task) SetViewType(UITaskShowType::Task);
    } else if (id == "TitleAchieve") {
        if (_uiTaskShowType != UITaskShowType::Achievement) SetViewType(UITaskShowType::Achievement);
    }
}

// Returns a pointer into TaskData, not a copy. Callers take it anew on each use instead of keeping
// it, since a later load can change the list behind it.
const std::vector<RunningTaskInfo>* UITaskPopUp::Lines() const {
    const TaskData* data = Data();
    if (data == nullptr) return nullptr;
    return _uiTaskShowType == UITaskShowType::Task ? &data->GetTaskInfos() : &data->GetAchievementInfos();
}

void UITaskPopUp::SetViewType(UITaskShowType type) {
    // Has to be set before the list is resized: Lines() and FillLine both read it to choose
    // between tasks and achievements.
    _uiTaskShowType = type;
    _shown = true;
    const bool task = type == UITaskShowType::Task;
    SetShown(_uiTitleTaskSelectRectTransform, task);
    SetShown(_uiTitleAchieveSelectRectTransform, !task);
    // The countdown is still written while hidden, so it is current when the task tab comes back.
    SetShown(_uiTaskCDTimeTextText, task);
    const TaskData* data = Data();
    if (_uiScrollViewListView == nullptr) return;
    engine::ScrollRect* scroll = _uiScrollViewListView->GetScrollRect();
    if (scroll != nullptr) scroll->SetEnabled(false);
    _uiScrollViewListView->ResetContentPosition();
    const std::vector<RunningTaskInfo>* lines = Lines();
    _uiScrollViewListView->SetElementAmount(lines != nullptr ? static_cast<int>(lines->size()) : 0);
    // A dot appears only on the tab that is not open. With the task tab showing and an achievement
    // claimable, the achievement dot is lit and the task dot stays hidden, even if a task is
    // claimable too.
    SetShown(_uiTaskRedHintImage, !task && data != nullptr && AnyClaimable(data->GetTaskInfos()));
    SetShown(_uiAchievementRedHintImage,
             task && data != nullptr && AnyClaimable(data->GetAchievementInfos()));
    _uiScrollViewListView->SetIntoAni(ui::UIListViewIntoAniType::Right2Left, kIntoAniTime, kIntoAniInterval,
                                      0);
    // Scrolling comes back on the next frame, once the list has settled: a one-shot timer of the
    // shortest span, which (unlike a frame counter) the window can take back when it closes first.
    StopFrameWait();
    // The earlier timer has been removed by now, so several quick tab changes leave just one
    // pending.
    if (fw::ScheduleMgr::IsValidate())
        _scrollFrame = fw::ScheduleMgr::GetInstance()->AddTimer(1, false, this);
}

void UITaskPopUp::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type != fw::ScheduleType::Timer || id != _scrollFrame) return;
    // The one-shot timer is spent, so its id is forgotten; StopFrameWait would otherwise try to
    // remove a timer that has already fired.
    _scrollFrame = 0;
    if (_uiScrollViewListView != nullptr && _uiScrollViewListView->GetScrollRect() != nullptr)
        _uiScrollViewListView->GetScrollRect()->SetEnabled(true);
}

// Negative input counts as zero. For 7384, hours are 7384 / 3600 = 2, the remainder 184 / 60 gives
// 3 minutes and 7384 % 60 leaves 4 seconds: "02:03:04". Hours do not wrap at 24, so 90000 gives
// "25:00:00".
std::string UITaskPopUp::FormatTime(int seconds) {
    seconds = std::max(seconds, 0);
    const int hours = seconds / kSecondsPerHour;
    const int minutes = seconds % kSecondsPerHour / kSecondsPerMinute;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds % kSecondsPerMinute);
}

// Items are reused for different lines, so each part is set for both cases, shown and hidden; a
// part set only one way would keep the look of the line before. An index outside the current list
// leaves the item untouched.
void UITaskPopUp::FillLine(ui::UIListViewItem* item) {
    engine::PrefabLink* link = item != nullptr ? item->PLink() : nullptr;
    const std::vector<RunningTaskInfo>* lines = Lines();
    if (link == nullptr || lines == nullptr || item->Index() < 0 ||
        item->Index() >= static_cast<int>(lines->size()))
        return;
    const RunningTaskInfo& line = (*lines)[static_cast<size_t>(item->Index())];
    // Covers both claimable and claimed lines; the marks and the button further down tell the two
    // apart.
    const bool finished = line.state != RunningTaskInfo::kInProgress;
    SetShown(link->Get<engine::Image>(LineBgInProgress), !finished);
    SetShown(link->Get<engine::Image>(LineBgFinished), finished);
    if (auto* desc = link->Get<engine::Text>(LineDesc)) {
        desc->SetText(line.descKey);
        desc->SetColor(finished ? kSpecialTextColor : kNormalTextColor);
    }
    if (auto* icon = link->Get<ui::UIDynImage>(LineIcon)) icon->SetImageAddr("DynIcon/" + line.icon);
    // Progress is held between zero and the target: 7 of 5 shows "5/5" with a full bar, and -1 of
    // 5 shows "0/5". A target of zero fills the bar without dividing.
    const int bounded = std::min(std::max(line.curCount, 0), line.targetCount);
    if (auto* bar = link->Get<engine::Image>(LineBar))
        bar->FillAmount =
            line.targetCount > 0 ? static_cast<float>(bounded) / static_cast<float>(line.targetCount) : 1.0f;
    if (auto* progress = link->Get<engine::Text>(LineProgress))
        progress->SetText(std::to_string(bounded) + "/" + std::to_string(line.targetCount));
    SetShown(link->Get<engine::Image>(LineInProgressMark), line.state == RunningTaskInfo::kInProgress);
    if (auto* claim = link->Get<ui::UIButton>(LineClaimBtn)) {
        SetShown(claim, line.state == RunningTaskInfo::kClaimable);
        // insert reports true only the first time an item is seen, so the click handler is added
        // once per item. Adding it on every refill would make a single tap run OnClaim several
        // times.
        if (_boundItems.insert(item).second) {
            claim->IsAutoClickAction = false;
            // Captures the item and not its line index, because the item may stand for another
            // line by the time it is tapped.
            claim->onClick.push_back([this, item] { OnClaim(item); });
        }
    }
    SetShown(link->Get<engine::Image>(LineClaimedMark), line.state == RunningTaskInfo::kClaimed);
    SetShown(link->Get<engine::Image>(LineClaimedMark2), line.state == RunningTaskInfo::kClaimed);
    // With two awards, slots 0 and 1 are filled and slot 2 is hidden; awards beyond kAwardSlots
    // are not drawn.
    for (int k = 0; k < kAwardSlots; ++k) {
        auto* slot = link->Get<engine::PrefabLink>(LineFirstAward + k);
        if (slot == nullptr) continue;
        const bool has = k < static_cast<int>(line.awardInfos.size());
        SetShown(slot, has);
        if (!has) continue;
        const RunningAwardInfo& award = line.awardInfos[static_cast<size_t>(k)];
        if (auto* icon = slot->Get<ui::UIDynImage>(kSlotIcon))
            icon->SetImageAddr("DynIcon/" + std::to_string(award.propId));
        if (auto* count = slot->Get<engine::Text>(kSlotCount))
            count->SetText("x" + std::to_string(static_cast<int>(award.count)));
    }
}

// Reads the index at the moment of the tap and checks it against the current list, which may have
// changed since the item was filled.
void UITaskPopUp::OnClaim(ui::UIListViewItem* item) {
    const std::vector<RunningTaskInfo>* lines = Lines();
    const int index = item->Index();
    if (lines == nullptr || index < 0 || index >= static_cast<int>(lines->size())) return;
    _curSelectRewardIndex = index;
    // The tab goes along with the id, because TaskSys::GetReward chooses between the task and the
    // achievement request by it.
    SendAction("GetReward",
               RunningTaskGetRewardInfo{(*lines)[static_cast<size_t>(index)].id, _uiTaskShowType});
}

}  // namespace game
