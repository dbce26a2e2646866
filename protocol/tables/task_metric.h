#pragma once
// What the tasks and achievements of the tables count. A task's metric is its TaskId divided
// by kTaskMetricDivisor, an achievement's its AchievementId. The server keeps these counters
// and the level bot's progression plays them through, so both take the ids from here.

namespace protocol {

enum class TaskMetric : int {
    LevelsPlayed = 1,
    LevelsWon = 2,
    CellsCrushed = 3,
    BombsMade = 4,
    PropsUsed = 5,
    StarsEarned = 6,
    ScoreEarned = 7,
    SignIns = 8,
};
inline constexpr int kTaskMetricCount = 8;
inline constexpr int kTaskMetricDivisor = 100;

constexpr int TaskMetricOf(int taskId) { return taskId / kTaskMetricDivisor; }

}  // namespace protocol
