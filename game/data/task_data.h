#pragma once
// Tasks and achievements as the server last sent them. Built from one server answer each time and never
// written to disk; the task system fills it and patches a line per claim.

#include <optional>
#include <string>
#include <vector>

#include "game/data/running_award_info.h"
#include "protocol/task_proto.h"

namespace game {

struct RunningTaskInfo {
    static constexpr int kInProgress = 0;
    static constexpr int kClaimable = 1;
    static constexpr int kClaimed = 2;

    int id = 0;
    int state = kInProgress;
    int curCount = 0;
    int targetCount = 0;
    std::string icon;
    std::string descKey;
    std::vector<RunningAwardInfo> awardInfos;
};

struct TaskStorage {
    std::vector<RunningTaskInfo> RunningTaskData;
    std::vector<RunningTaskInfo> RunningAchievementData;
};

class TaskData {
public:
    static constexpr int kAchievementKeyFactor = 10000;

    // Lines without a table row are left out; each list keeps server order within three groups:
    // claimable, in progress, claimed.
    void Load(const protocol::TaskRsp& rsp);
    const std::vector<RunningTaskInfo>& GetTaskInfos() const { return _storage.RunningTaskData; }
    const std::vector<RunningTaskInfo>& GetAchievementInfos() const {
        return _storage.RunningAchievementData;
    }
    const RunningTaskInfo* GetTaskInfoByIndex(int index) const;
    const RunningTaskInfo* GetAchievementInfoByIndex(int index) const;
    // The claimed line in its place, not regrouped until the next list.
    void UpdateTaskDataByRsp(const protocol::TaskRewardRsp& rsp);
    // The claimed level's line becomes the next level's; at the end of a chain it stays, claimed.
    void UpdateAchievementDataByRsp(const protocol::AchievemntRewardRsp& rsp);

    static std::optional<RunningTaskInfo> MakeTask(const protocol::TaskInfo& info);
    static std::optional<RunningTaskInfo> MakeAchievement(const protocol::AchievementInfo& info);

private:
    TaskStorage _storage;
};

}  // namespace game
