#pragma once
// The game server's API paths, appended directly to the base URL.

#include <string_view>

namespace protocol::ApiPath {

inline constexpr std::string_view Login = "/monster/account/login";
inline constexpr std::string_view StageComplete = "/monster/stage/complete";
inline constexpr std::string_view StageConsume = "/monster/stage/stage_consume";
inline constexpr std::string_view UpgradeColor = "/monster/stage/upgrade_color";
inline constexpr std::string_view BoxList = "/monster/stage/box_list";
inline constexpr std::string_view Box = "/monster/stage/box";
inline constexpr std::string_view SignRewardList = "/monster/reward/sign_reward_list";
inline constexpr std::string_view SignReward = "/monster/reward/sign_reward";
inline constexpr std::string_view AchievementTaskList = "/monster/reward/achievement_task_list";
inline constexpr std::string_view Task = "/monster/reward/task";
inline constexpr std::string_view Achievement = "/monster/reward/achievement";
inline constexpr std::string_view CdKey = "/monster/reward/cd_key";
inline constexpr std::string_view TotalRank = "/monster/rank/total_rank";
inline constexpr std::string_view WeeklyRank = "/monster/rank/weekly_rank";
inline constexpr std::string_view DailyRank = "/monster/rank/daily_rank";
// Answered to GET with the current Unix time; the only path without envelope or signature.
inline constexpr std::string_view Time = "/time";

}  // namespace protocol::ApiPath
