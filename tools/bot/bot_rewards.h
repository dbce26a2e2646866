#pragma once
// What a player claims beside a level's own award, by the server's rules, at a stated pace of
// play: the sign-in calendar once a day, the daily tasks (counted within the day) and the
// achievements (counted over all plays) as soon as they are reached, and the star boxes as the
// sum of the levels' best stars passes their thresholds. A day is a fixed number of plays.

#include <map>
#include <string>
#include <vector>

#include "protocol/tables/achievement_cfg_entry.h"
#include "protocol/tables/sign_in_cfg_entry.h"
#include "protocol/tables/task_cfg_entry.h"
#include "protocol/tables/task_metric.h"
#include "protocol/tables/treasure_cfg_entry.h"

namespace tools {

struct BotRewardTables {
    std::vector<protocol::SignInCfgEntry> SignIn;
    std::vector<protocol::TaskCfgEntry> Tasks;
    std::vector<protocol::AchievementCfgEntry> Achievements;
    std::vector<protocol::TreasureCfgEntry> Boxes;
};

// One play as the server counts it for tasks and achievements.
struct BotPlayCounts {
    int LevelId = 0;
    bool Won = false;
    int Stars = 0;
    long long Cells = 0;
    int Bombs = 0;
    int PropsUsed = 0;
    long long Score = 0;
};

// What a claim grants: AwardCfg ids, or item texts ("propId#count") for the star boxes.
struct BotClaims {
    std::vector<int> Awards;
    std::vector<std::string> Items;
};

class BotRewards {
public:
    // A play counts at most this many stars.
    static constexpr int S_MaxStars = 3;

    BotRewards(const BotRewardTables& tables, int playsPerDay);

    // Before a play: a new day's sign-in when the play opens a day.
    BotClaims BeforePlay();
    // After it: the tasks, achievements and star boxes it reached.
    BotClaims AfterPlay(const BotPlayCounts& play);

    int Days() const { return _days; }
    // The best stars of a won level so far (0: not won).
    int BestStars(int levelId) const;

private:
    void Count(protocol::TaskMetric metric, long long amount);

    const BotRewardTables& _t;
    int _playsPerDay;
    int _plays = 0;
    int _days = 0;
    int _signIns = 0;
    std::map<int, long long> _today;     // metric -> today's count
    std::map<int, long long> _lifetime;  // metric -> count over all plays
    std::map<int, bool> _claimedToday;   // task id -> claimed
    std::map<int, int> _chainLevel;      // achievement id -> levels claimed
    std::map<int, int> _bestStars;       // level id -> best stars of a win
    int _boxesOpened = 0;
};

}  // namespace tools
