/*
 * Runs the request and response cycle behind the task window. A list response is loaded into the
 * shared TaskData, and the window is then told by a string key to redraw from it; the window
 * answers with keys of its own through OnPopUpAction. A claim passes from GetReward to its
 * response handler, which updates TaskData, redraws the window and sends the award event, whose
 * close handler fetches both lists again. The flags _loading and _claiming each admit one request
 * until its response handler clears them.
 */
#include "game/systems/task/task_sys.h"

#include <algorithm>

#include "framework/event/event_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/task_data.h"
#include "game/event_args.h"
#include "game/g_const.h"
#include "game/net/net_mgr.h"
#include "game/systems/award/sys_net_rsp.h"
#include "game/systems/task/ui_task_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/task_proto.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

namespace {

TaskData* Data() { return DataMgr::IsValidate() ? DataMgr::GetInstance()->TaskData.get() : nullptr; }

// Each optional is tested before the next is reached through it, so the order of the tests
// matters. A response with just one of the two lists counts as incomplete, while a list that is
// present but empty passes.
bool HasBothLists(const protocol::TaskRsp& rsp) {
    return rsp.data.has_value() && rsp.data->task_list.has_value() &&
           rsp.data->task_list->task_list.has_value() && rsp.data->achievement_list.has_value() &&
           rsp.data->achievement_list->achievement_list.has_value();
}

// Lines in progress or already claimed are left out: claimable, claimed, claimable gives 2.
int Claimable(const std::vector<RunningTaskInfo>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const RunningTaskInfo& l) {
        return l.state == RunningTaskInfo::kClaimable;
    }));
}

// The close handler travels inside the event. Without an award or an event manager it is dropped
// unrun, so no refetch follows. The event lives on this stack frame, so its address is good only
// until the function returns.
void SendAward(const std::optional<protocol::PlayerSourceList>& award, std::function<void()> closeHandler) {
    if (!award.has_value() || !fw::EventMgr::IsValidate()) return;
    GotAwardEvent got;
    got.AwardItemList = SysNetRsp::ToPropItems(*award);
    got.IsShowAwardPopUp = true;
    got.CloseHander = std::move(closeHandler);
    fw::EventMgr::GetInstance()->SendEvent(EventId::GotAward, &got);
}

}  // namespace

void TaskSys::OnInitializeSys() {
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::OpenTaskPopUp,
                                                     fw::EventHandler::Of<&TaskSys::OpenPopUp>(this));
    if (fw::ScheduleMgr::IsValidate())
        _timer = fw::ScheduleMgr::GetInstance()->AddTimer(kTimerMs, true, this);
}

void TaskSys::OnUninitializeSys() {
    ui::UIWndHelper::DisposeWndClass(_popUp);
    if (fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::OpenTaskPopUp,
                                                        fw::EventHandler::Of<&TaskSys::OpenPopUp>(this));
    // Zero stands for no timer, which is why the id is reset after removal.
    if (_timer != 0 && fw::ScheduleMgr::IsValidate()) fw::ScheduleMgr::GetInstance()->RemoveTimer(_timer);
    _timer = 0;
}

void TaskSys::OnStateChanged(const std::string&, const std::string& curSt, const std::any&) {
    if (curSt == GConst::StateKey::Lobby) BgUpdateTaskData();
}

// The timer repeats whether or not the window is open; without a window the tick does nothing.
void TaskSys::OnScheduleHandle(fw::ScheduleType, std::uint32_t id) {
    if (id == _timer && _popUp) _popUp->UpdateUI("UpdateTaskTime", CurSvrSecondTime());
}

int TaskSys::CurSvrSecondTime() { return SysNetRsp::CurSvrSecondTime(); }

// Works apart from _loading, so it neither waits for a window request nor holds one up.
void TaskSys::BgUpdateTaskData() {
    if (!NetMgr::IsValidate()) return;
    protocol::TaskReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    NetMgr::GetInstance()->SendNetPostReq(
        protocol::ApiPath::AchievementTaskList, req,
        [this](bool isError, const std::string& text) { OnBgTaskSvrRsp(isError, text); });
}

void TaskSys::OnBgTaskSvrRsp(bool isError, const std::string& rspStr) {
    protocol::TaskRsp rsp;
    // A failed or incomplete answer leaves the stored lists and the last red dot count as they
    // were.
    if (!SysNetRsp::Read(isError, rspStr, rsp, "", SysNetRsp::Mode::Quiet) || !HasBothLists(rsp)) return;
    if (TaskData* data = Data()) data->Load(rsp);
    CheckLobbyTaskHintRedState();
}

void TaskSys::OpenPopUp(const fw::EventArg*) { SendList(kWaitKey, kWaitTip); }

void TaskSys::UpdateTaskData() { SendList(kUpdateWaitKey, kUpdateWaitTip); }

void TaskSys::SendList(const std::string& waitKey, const std::string& tip) {
    if (_loading || !NetMgr::IsValidate()) return;
    _loading = true;
    // Both callers share one response handler, so the key is kept for it: Read must get the same
    // key that ShowWaiting was given here.
    _listWaitKey = waitKey;
    SysNetRsp::ShowWaiting(waitKey, tip);
    protocol::TaskReq req;
    req.player_id = SysNetRsp::MyPlayerId();
    NetMgr::GetInstance()->SendNetPostReq(
        protocol::ApiPath::AchievementTaskList, req,
        [this](bool isError, const std::string& text) { OnTaskSvrRsp(isError, text); });
}

void TaskSys::OnTaskSvrRsp(bool isError, const std::string& rspStr) {
    // Cleared ahead of the early returns; otherwise one failed response would block every later
    // list request.
    _loading = false;
    protocol::TaskRsp rsp;
    if (!SysNetRsp::Read(isError, rspStr, rsp, _listWaitKey)) return;
    TaskData* data = Data();
    if (!HasBothLists(rsp) || data == nullptr) {
        SysNetRsp::ShowBubble(SysNetRsp::kSvrDataEmpty);
        return;
    }
    data->Load(rsp);
    // The window is created only after the data is loaded, because it draws straight from
    // TaskData. A refetch with the window open keeps the same one and just redraws it.
    if (!_popUp) {
        _popUp = ui::UIWndHelper::CreateWndClass<UITaskPopUp>(
            [this](const std::string& key, const std::any& param) { OnPopUpAction(key, param); });
        // Sets the countdown at once instead of leaving it until the next tick, up to a second
        // later.
        if (_popUp) _popUp->UpdateUI("UpdateTaskTime", CurSvrSecondTime());
    }
    if (_popUp) _popUp->UpdateUI("RefreshData");
}

// Tasks and achievements share the one _claiming flag, so a claim on either tab holds back claims
// on both until its response arrives. The type picks the request, and task_id carries the
// achievement's id when the type is Achievement.
void TaskSys::GetReward(const RunningTaskGetRewardInfo& info) {
    if (_claiming || !NetMgr::IsValidate()) return;
    _claiming = true;
    SysNetRsp::ShowWaiting(kWaitKey, kWaitTip);
    if (info.type == UITaskShowType::Achievement) {
        protocol::AchievementRewardReq req;
        req.player_id = SysNetRsp::MyPlayerId();
        req.achievement_id = info.task_id;
        NetMgr::GetInstance()->SendNetPostReq(
            protocol::ApiPath::Achievement, req,
            [this](bool isError, const std::string& text) { OnAchievementRewardSvrRsp(isError, text); });
    } else {
        protocol::TaskRewardReq req;
        req.player_id = SysNetRsp::MyPlayerId();
        req.task_id = info.task_id;
        NetMgr::GetInstance()->SendNetPostReq(
            protocol::ApiPath::Task, req,
            [this](bool isError, const std::string& text) { OnTaskRewardSvrRsp(isError, text); });
    }
}

void TaskSys::OnTaskRewardSvrRsp(bool isError, const std::string& rspStr) {
    _claiming = false;
    protocol::TaskRewardRsp rsp;
    if (!SysNetRsp::Read(isError, rspStr, rsp, kWaitKey)) return;
    // The data must change before RewardOver is sent, since that key makes the window rebuild its
    // lines and red dots from TaskData.
    if (TaskData* data = Data()) data->UpdateTaskDataByRsp(rsp);
    if (_popUp) _popUp->UpdateUI("RewardOver");
    if (rsp.data.has_value()) SendAward(rsp.data->award, [this] { UpdateTaskData(); });
    SysNetRsp::SyncBag(rsp.player_source_data);
}

void TaskSys::OnAchievementRewardSvrRsp(bool isError, const std::string& rspStr) {
    _claiming = false;
    protocol::AchievemntRewardRsp rsp;
    if (!SysNetRsp::Read(isError, rspStr, rsp, kWaitKey)) return;
    if (TaskData* data = Data()) data->UpdateAchievementDataByRsp(rsp);
    if (_popUp) _popUp->UpdateUI("RewardOver");
    // The award sits one optional level deeper here than in a task response, under
    // last_achievement, so that level is tested too.
    if (rsp.data.has_value() && rsp.data->last_achievement.has_value())
        SendAward(rsp.data->last_achievement->award, [this] { UpdateTaskData(); });
    SysNetRsp::SyncBag(rsp.player_source_data);
}

int TaskSys::CheckTaskItemDatasFinishCount() const {
    const TaskData* data = Data();
    return data != nullptr ? Claimable(data->GetTaskInfos()) : 0;
}

int TaskSys::CheckAchievementItemDatasFinishCount() const {
    const TaskData* data = Data();
    return data != nullptr ? Claimable(data->GetAchievementInfos()) : 0;
}

// Sends the sum over both lists: two claimable tasks and one claimable achievement give 3. Zero is
// sent as well, so listeners also learn when nothing is left to claim.
void TaskSys::CheckLobbyTaskHintRedState() {
    if (!fw::EventMgr::IsValidate()) return;
    TaskHintRedEvent arg;
    arg.NeedReceivedCount = CheckTaskItemDatasFinishCount() + CheckAchievementItemDatasFinishCount();
    fw::EventMgr::GetInstance()->SendEvent(EventId::TaskHintRed, &arg);
}

void TaskSys::OnPopUpAction(const std::string& key, const std::any& param) {
    if (key == "ClosePopUp") {
        ui::UIWndHelper::DisposeWndClass(_popUp);
        // Claims made in the window have changed the line states, so the count is sent again on
        // closing.
        CheckLobbyTaskHintRedState();
    } else if (key == "GetReward") {
        // The pointer form of any_cast yields null for a parameter of another type, which is then
        // ignored instead of throwing.
        if (const auto* info = std::any_cast<RunningTaskGetRewardInfo>(&param)) GetReward(*info);
    }
}

}  // namespace game
