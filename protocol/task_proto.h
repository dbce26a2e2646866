/*
 * Carries task and achievement data between client and server as JSON records. A list answer nests
 * TaskRsp, TaskDataRsp and one wrapper for each list, while the claim requests name a player and
 * an id and get back the refreshed line with the player's bag. Optional members are the parts an
 * answer can go without.
 */
#pragma once
// Daily tasks and achievement chains: the lists and the claims.

#include <optional>
#include <vector>

#include "protocol/net_rsp.h"

namespace protocol {

using TaskReq = PlayerReq;

struct TaskInfo {
    int task_id = 0;
    int task_num = 0;  // progress today
    int num = 0;       // target
    int status = 0;    // 0 not yet claimed, otherwise claimed
    std::optional<PlayerSourceList> award;
    MT_RECORD(TaskInfo, task_id, task_num, num, status, award);
};

struct AchievementInfo {
    int achievement_id = 0;
    int achievement_level = 0;
    // Running total over all days, cut to the int range by the server, unlike TaskInfo's task_num.
    int achievement_total = 0;
    // Target of this level; a claim needs a total of at least this much.
    int num = 0;
    std::optional<PlayerSourceList> award;
    MT_RECORD(AchievementInfo, achievement_id, achievement_level, achievement_total, num, award);
};

struct TaskData {
    std::optional<std::vector<TaskInfo>> task_list;
    MT_RECORD(TaskData, task_list);
};

struct AchievementData {
    std::optional<std::vector<AchievementInfo>> achievement_list;
    MT_RECORD(AchievementData, achievement_list);
};

struct TaskDataRsp {
    std::optional<TaskData> task_list;
    std::optional<AchievementData> achievement_list;
    MT_RECORD(TaskDataRsp, task_list, achievement_list);
};

struct TaskRsp : NetRsp {
    std::optional<TaskDataRsp> data;
    // The derived form keeps NetRsp's own fields, so code and message stand beside data in the
    // JSON.
    MT_RECORD_DERIVED(TaskRsp, NetRsp, data);
};

struct TaskRewardReq : NetReq {
    int player_id = 0;
    int task_id = 0;
    MT_RECORD(TaskRewardReq, player_id, task_id);
};

struct TaskRewardRsp : NetRsp {
    std::optional<TaskInfo> data;
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(TaskRewardRsp, NetRsp, data, player_source_data);
};

struct AchievementRewardReq : NetReq {
    int player_id = 0;
    int achievement_id = 0;
    MT_RECORD(AchievementRewardReq, player_id, achievement_id);
};

struct AchievemntRewardData {
    std::optional<AchievementInfo> last_achievement;
    std::optional<AchievementInfo> next_achievement;  // absent at the end of the chain
    MT_RECORD(AchievemntRewardData, last_achievement, next_achievement);
};

struct AchievemntRewardRsp : NetRsp {
    std::optional<AchievemntRewardData> data;
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(AchievemntRewardRsp, NetRsp, data, player_source_data);
};

}  // namespace protocol
