#include "tools/bot/bot_rewards.h"

#include <algorithm>

namespace tools {

namespace {

using protocol::TaskMetric;

}  // namespace

BotRewards::BotRewards(const BotRewardTables& tables, int playsPerDay)
    : _t(tables), _playsPerDay(std::max(playsPerDay, 1)) {}

void BotRewards::Count(TaskMetric metric, long long amount) {
    _today[static_cast<int>(metric)] += amount;
    _lifetime[static_cast<int>(metric)] += amount;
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
        Count(TaskMetric::SignIns, 1);
    }
    return claims;
}

BotClaims BotRewards::AfterPlay(const BotPlayCounts& play) {
    ++_plays;
    const int stars = play.Won ? std::clamp(play.Stars, 0, S_MaxStars) : 0;
    Count(TaskMetric::LevelsPlayed, 1);
    Count(TaskMetric::LevelsWon, play.Won ? 1 : 0);
    Count(TaskMetric::CellsCrushed, play.Cells);
    Count(TaskMetric::BombsMade, play.Bombs);
    Count(TaskMetric::PropsUsed, play.PropsUsed);
    Count(TaskMetric::StarsEarned, stars);
    Count(TaskMetric::ScoreEarned, play.Score);
    BotClaims claims;
    for (const auto& task : _t.Tasks) {
        if (_claimedToday[task.TaskId] || _today[protocol::TaskMetricOf(task.TaskId)] < task.TaskTargetCount)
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

int BotRewards::BestStars(int levelId) const {
    const auto it = _bestStars.find(levelId);
    return it == _bestStars.end() ? 0 : it->second;
}

}  // namespace tools
