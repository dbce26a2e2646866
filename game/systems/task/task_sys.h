#pragma once
// Tasks and achievements: both lists fetched in the background on entering the lobby (for its
// red dot, event 14) and again when the window opens (event 12), a claim per line, the granted
// items shown through the bag system and the lists fetched again once the player has seen them.
// A one-second timer drives the window's countdown to the end of the server's day.

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/event/event_arg.h"
#include "framework/schedule/i_schedule_handler.h"
#include "framework/sys/sys_base.h"
#include "game/systems/task/running_task_get_reward_info.h"

namespace game {

class UITaskPopUp;

class TaskSys : public fw::SysBase, public fw::IScheduleHandler {
public:
    static constexpr int kTimerMs = 1000;
    static constexpr const char* kWaitKey = "TaskData";
    static constexpr const char* kWaitTip = "Get TaskData From Server!";
    static constexpr const char* kUpdateWaitKey = "UpdateTaskData";
    static constexpr const char* kUpdateWaitTip = "Get UpdateTaskData From Server!";

    void OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) override;
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

    void BgUpdateTaskData();
    void OpenPopUp(const fw::EventArg* arg);
    void UpdateTaskData();
    void GetReward(const RunningTaskGetRewardInfo& info);
    void OnBgTaskSvrRsp(bool isError, const std::string& rspStr);
    void OnTaskSvrRsp(bool isError, const std::string& rspStr);
    void OnTaskRewardSvrRsp(bool isError, const std::string& rspStr);
    void OnAchievementRewardSvrRsp(bool isError, const std::string& rspStr);
    void CheckLobbyTaskHintRedState();
    int CheckTaskItemDatasFinishCount() const;
    int CheckAchievementItemDatasFinishCount() const;
    static int CurSvrSecondTime();
    void OnPopUpAction(const std::string& key, const std::any& param);

    UITaskPopUp* PopUp() const { return _popUp.get(); }

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    void SendList(const std::string& waitKey, const std::string& tip);

    std::shared_ptr<UITaskPopUp> _popUp;
    std::uint32_t _timer = 0;
    // One list request and one claim at a time: further opens and taps while waiting send nothing.
    bool _loading = false;
    bool _claiming = false;
    std::string _listWaitKey;
};

}  // namespace game
