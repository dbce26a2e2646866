#include "game/data/task_data.h"

#include <algorithm>

#include "game/cfg/achievement_cfg.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/task_cfg.h"
#include "localize/count_text.h"
#include "localize/localize_mgr.h"

namespace game {

namespace {

RunningTaskInfo MakeLine(int id, int state, int cur, int target, const std::string& lcKey,
                         const std::optional<protocol::PlayerSourceList>& award) {
    RunningTaskInfo line;
    line.id = id;
    line.state = state;
    line.curCount = cur;
    line.targetCount = target;
    line.icon = "Task_" + std::to_string(id);
    line.descKey = localize::CountText::Format(localize::LocalizeMgr::Text(lcKey), target);
    for (const protocol::PlayerSourceInfo& source : award.value_or(protocol::PlayerSourceList{}))
        line.awardInfos.push_back(RunningAwardInfo{source.prop_id, static_cast<float>(source.prop_num)});
    return line;
}

// Claimable first, then in progress, then claimed; server order within each.
std::vector<RunningTaskInfo> Grouped(std::vector<RunningTaskInfo> lines) {
    // The state constants can't serve as sort keys: in progress is 0 and claimable is 1, the
    // reverse of the wanted order.
    auto rank = [](const RunningTaskInfo& l) {
        return l.state == RunningTaskInfo::kClaimable ? 0 : l.state == RunningTaskInfo::kInProgress ? 1 : 2;
    };
    // The sort must be stable, or lines of equal rank could lose their server order. States 0, 2,
    // 1, 0 come out as 1, 0, 0, 2, with the two zeros in their old sequence.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const RunningTaskInfo& a, const RunningTaskInfo& b) { return rank(a) < rank(b); });
    return lines;
}

// Gives null for a negative index or one past the end, so callers must check before reading.
const RunningTaskInfo* At(const std::vector<RunningTaskInfo>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
}

RunningTaskInfo* Find(std::vector<RunningTaskInfo>& list, int id) {
    for (RunningTaskInfo& line : list) {
        if (line.id == id) return &line;
    }
    return nullptr;
}

}  // namespace

std::optional<RunningTaskInfo> TaskData::MakeTask(const protocol::TaskInfo& info) {
    const TaskCfg* cfg = CfgMgr::IsValidate() ? CfgMgr::GetInstance()->GetCfg<TaskCfg>() : nullptr;
    const TaskCfgEntry* row = cfg != nullptr ? cfg->GetEntryByKey(info.task_id) : nullptr;
    if (row == nullptr) return std::nullopt;
    // A non-zero status wins over the counts. Otherwise 3 of 5 is in progress, while 5 of 5 or 6
    // of 5 is claimable.
    const int state = info.status != 0            ? RunningTaskInfo::kClaimed
                      : info.task_num >= info.num ? RunningTaskInfo::kClaimable
                                                  : RunningTaskInfo::kInProgress;
    return MakeLine(info.task_id, state, info.task_num, info.num, row->LcKey, info.award);
}

std::optional<RunningTaskInfo> TaskData::MakeAchievement(const protocol::AchievementInfo& info) {
    const AchievementCfg* cfg =
        CfgMgr::IsValidate() ? CfgMgr::GetInstance()->GetCfg<AchievementCfg>() : nullptr;
    // Id and level are packed into one table key: achievement 12 at level 3 looks up 120003. Keys
    // stay distinct only while levels are below 10000.
    const int key = info.achievement_id * kAchievementKeyFactor + info.achievement_level;
    const AchievementCfgEntry* row = cfg != nullptr ? cfg->GetEntryByKey(key) : nullptr;
    if (row == nullptr) return std::nullopt;
    // Claimed is never produced here; an achievement line gets that state only in
    // UpdateAchievementDataByRsp, when its chain has no next line.
    const int state =
        info.achievement_total >= info.num ? RunningTaskInfo::kClaimable : RunningTaskInfo::kInProgress;
    return MakeLine(info.achievement_id, state, info.achievement_total, info.num, row->LcKey, info.award);
}

void TaskData::Load(const protocol::TaskRsp& rsp) {
    // Cleared before the check, so an answer without data leaves both lists empty instead of
    // keeping old lines.
    _storage = TaskStorage();
    if (!rsp.data.has_value()) return;
    std::vector<RunningTaskInfo> tasks;
    if (rsp.data->task_list.has_value()) {
        for (const protocol::TaskInfo& info :
             rsp.data->task_list->task_list.value_or(std::vector<protocol::TaskInfo>{}))
            if (auto line = MakeTask(info)) tasks.push_back(std::move(*line));
    }
    std::vector<RunningTaskInfo> achievements;
    if (rsp.data->achievement_list.has_value()) {
        for (const protocol::AchievementInfo& info :
             rsp.data->achievement_list->achievement_list.value_or(std::vector<protocol::AchievementInfo>{}))
            if (auto line = MakeAchievement(info)) achievements.push_back(std::move(*line));
    }
    _storage.RunningTaskData = Grouped(std::move(tasks));
    _storage.RunningAchievementData = Grouped(std::move(achievements));
}

const RunningTaskInfo* TaskData::GetTaskInfoByIndex(int index) const {
    return At(_storage.RunningTaskData, index);
}

const RunningTaskInfo* TaskData::GetAchievementInfoByIndex(int index) const {
    return At(_storage.RunningAchievementData, index);
}

void TaskData::UpdateTaskDataByRsp(const protocol::TaskRewardRsp& rsp) {
    if (!rsp.data.has_value()) return;
    RunningTaskInfo* line = Find(_storage.RunningTaskData, rsp.data->task_id);
    if (line == nullptr) return;
    // If the table has no row for the task, the old line is left untouched.
    if (auto updated = MakeTask(*rsp.data)) *line = std::move(*updated);
}

void TaskData::UpdateAchievementDataByRsp(const protocol::AchievemntRewardRsp& rsp) {
    if (!rsp.data.has_value() || !rsp.data->last_achievement.has_value()) return;
    // The line is looked up by the level just claimed, because that is the one still in the list;
    // its successor then takes over the same position.
    RunningTaskInfo* line = Find(_storage.RunningAchievementData, rsp.data->last_achievement->achievement_id);
    if (line == nullptr) return;
    std::optional<RunningTaskInfo> next;
    if (rsp.data->next_achievement.has_value()) next = MakeAchievement(*rsp.data->next_achievement);
    if (next.has_value()) {
        *line = std::move(*next);
    } else {
        // The end of the chain (or a level without a row): the claimed level stays, claimed.
        line->state = RunningTaskInfo::kClaimed;
    }
}

}  // namespace game
