#include "tools/bot/bot_rewards.h"

#include <algorithm>

namespace tools {

namespace {

// The server's metrics: a task's is its id / 100, an achievement's its chain id.
enum Metric : int {
    kPlays = 1,
    kWins = 2,
    kCells = 3,
    kBombs = 4,
    kPropsUsed = 5,
    kStars = 6,
    kScore = 7,
    kSignIns = 8,
};
constexpr int kTaskMetricDivisor = 100;
constexpr int kStarsCounted = 3;  // a report counts at most three stars

}  // namespace

BotRewards::BotRewards(const BotRewardTables& tables, int playsPerDay)
    : _t(tables), _playsPerDay(std::max(playsPerDay, 1)) {}

void BotRewards::Count(int metric, long long amount) {
    _today[metric] += amount;
    _lifetime[metric] += amount;
}

BotClaims BotRewards::BeforePlay() {
    BotClaims claims;
    if (_plays % _playsPerDay != 0) return claims;
    ++_days;
    _today.clear();
    _claimedToday.clear();
    if (!_t.SignIn.empty()) {
        // Each claim takes the next day of the cycle; the special day is claimed plainly.
        const auto& day = _t.SignIn[static_cast<size_t>(_signIns) % _t.SignIn.size()];
        ++_signIns;
        claims.Awards.push_back(day.RewardId);
        Count(kSignIns, 1);
    }
    return claims;
}

BotClaims BotRewards::AfterPlay(const BotPlayCounts& play) {
    ++_plays;
    const int stars = play.Won ? std::clamp(play.Stars, 0, kStarsCounted) : 0;
    Count(kPlays, 1);
    Count(kWins, play.Won ? 1 : 0);
    Count(kCells, play.Cells);
    Count(kBombs, play.Bombs);
    Count(kPropsUsed, play.PropsUsed);
    Count(kStars, stars);
    Count(kScore, play.Score);
    BotClaims claims;
    for (const auto& task : _t.Tasks) {
        if (_claimedToday[task.TaskId] || _today[task.TaskId / kTaskMetricDivisor] < task.TaskTargetCount)
            continue;
        _claimedToday[task.TaskId] = true;
        claims.Awards.push_back(task.RewardId);
    }
    // A chain's levels in order: the next one is claimed once its target is reached.
    for (bool claimed = true; claimed;) {
        claimed = false;
        for (const auto& row : _t.Achievements) {
            if (row.TaskLevel != _chainLevel[row.AchievementId] + 1 ||
                _lifetime[row.AchievementId] < row.TaskTargetCount)
                continue;
            ++_chainLevel[row.AchievementId];
            claims.Awards.push_back(row.RewardId);
            claimed = true;
        }
    }
    int& best = _bestStars[play.LevelId];
    best = std::max(best, stars);
    int total = 0;
    for (const auto& [level, s] : _bestStars) total += s;
    while (static_cast<size_t>(_boxesOpened) < _t.Boxes.size() &&
           total >= _t.Boxes[static_cast<size_t>(_boxesOpened)].Star_Total_Prop) {
        const auto& box = _t.Boxes[static_cast<size_t>(_boxesOpened)];
        claims.Items.insert(claims.Items.end(), box.Star_Total_Award.begin(), box.Star_Total_Award.end());
        ++_boxesOpened;
    }
    return claims;
}

}  // namespace tools
