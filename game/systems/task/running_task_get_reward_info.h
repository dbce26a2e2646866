#pragma once
// Which line the player claims: its id and the tab it is on.

namespace game {

enum class UITaskShowType : int { Task = 0, Achievement = 1 };

struct RunningTaskGetRewardInfo {
    int task_id = 0;
    UITaskShowType type = UITaskShowType::Task;
};

}  // namespace game
