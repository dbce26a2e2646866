#pragma once
// The task window: daily tasks and achievements on two tabs, a progress bar and a claim
// button per line, red dots on the tab that has something to claim, and the countdown to the
// end of the server's day on the task tab.

#include <any>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "framework/schedule/i_schedule_handler.h"
#include "game/systems/task/running_task_get_reward_info.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace ui {
class UIButton;
class UIListView;
class UIListViewItem;
}  // namespace ui

namespace game {

struct RunningTaskInfo;

class UITaskPopUp : public ui::UIWndClass, public fw::IScheduleHandler {
public:
    static constexpr const char* kPath = "Task/UITaskPopUp";
    enum Element : int {
        ElemScrollViewListView = 0,
        ElemCloseBtn = 1,
        ElemTitleTask = 2,
        ElemTitleAchieve = 3,
        ElemTitleTaskSelect = 4,
        ElemTitleAchieveSelect = 5,
        ElemTaskRedHint = 6,
        ElemAchievementRedHint = 7,
        ElemTaskCDTimeText = 8,
    };
    enum Line : int {
        LineBgInProgress = 0,
        LineBgFinished = 1,
        LineDesc = 2,
        LineIcon = 3,
        LineBar = 4,
        LineProgress = 5,
        LineInProgressMark = 6,
        LineClaimBtn = 7,
        LineClaimedMark = 8,
        LineClaimedMark2 = 9,
        LineFirstAward = 10,
    };
    static constexpr int kAwardSlots = 3;
    static constexpr engine::Color kNormalTextColor{0.0f, 0.4117647f, 0.8039216f, 1.0f};
    static constexpr engine::Color kSpecialTextColor{0.90588236f, 0.46666667f, 0.14509805f, 1.0f};
    static constexpr const char* kCountdownTextId = "11005";

    ~UITaskPopUp() override;

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnUninitialize() override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;
    void OnAction(const std::string& id, const std::any& param) override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    void SetViewType(UITaskShowType type);
    UITaskShowType ShowType() const { return _uiTaskShowType; }
    int CurSelectRewardIndex() const { return _curSelectRewardIndex; }
    ui::UIListView* List() const { return _uiScrollViewListView; }
    // 3725 -> "01:02:05"; hours keep a leading zero below ten.
    static std::string FormatTime(int seconds);

private:
    const std::vector<RunningTaskInfo>* Lines() const;
    void FillLine(ui::UIListViewItem* item);
    void OnClaim(ui::UIListViewItem* item);
    void StopFrameWait();

    ui::UIListView* _uiScrollViewListView = nullptr;
    engine::RectTransform* _uiTitleTaskSelectRectTransform = nullptr;
    engine::RectTransform* _uiTitleAchieveSelectRectTransform = nullptr;
    engine::Image* _uiTaskRedHintImage = nullptr;
    engine::Image* _uiAchievementRedHintImage = nullptr;
    engine::Text* _uiTaskCDTimeTextText = nullptr;
    UITaskShowType _uiTaskShowType = UITaskShowType::Task;
    int _curSelectRewardIndex = -1;
    bool _shown = false;
    std::uint32_t _scrollFrame = 0;
    // Items whose claim button already reports to this window (items are reused, never remade).
    std::unordered_set<ui::UIListViewItem*> _boundItems;
};

}  // namespace game
