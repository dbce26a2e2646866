#pragma once
// The campaign a player lives through before a level is measured: the progression player plays
// the levels in order at a pace of ten plays a day, by the server's rules (each level again
// until it is won, its first loss revived, sign-in, daily tasks, achievements, star boxes and
// upgrades), and the attack it holds on reaching each level is the attack that level is
// measured at. A spending player also takes a prop into every boss, bought when the bag holds
// none; a player may also begin each day by replaying won levels for their third star.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "protocol/tables/level_cfg_entry.h"
#include "tools/bot/bot_progression.h"
#include "tools/bot/bot_worker_pool.h"

namespace tools {

struct BotCampaignSettings {
    unsigned Seed = 1;  // the seed base of its boards
    std::string Policy = "greedy";
    // The prop a boss is played with (a PropId; 0: none), from the bag or bought.
    int BossProp = 0;
    // The first plays of each day replay a won level without three stars (the earliest), for
    // its repeat award and the star boxes; 0: the player only moves on.
    int ReplaysPerDay = 0;
};

// What the campaign leaves behind.
struct BotCampaignResult {
    std::map<int, std::vector<int>> AttackOf;  // level id -> the attack of its first play
    int Days = 0;
    BotUpgradeWaits Waits;
    long long Coins = 0;    // held before the last play
    long long Hammers = 0;  // held before the last play
    int Plays = 0;
    int Replays = 0;
    int ReplayWins = 0;
    int Revives = 0;
    int PropsBought = 0;
    long long PropCoins = 0;  // spent on them
    int PropsUsed = 0;        // of the boss props taken in
    int BossWins = 0;         // bosses won at their first play
    int Bosses = 0;
};

class BotCampaign {
public:
    // The progression player gives up a level it has not won in this many plays.
    static constexpr int S_PlaysUntilWon = 10;
    // Its pace: a day of play is this many plays (a sign-in, then the day's tasks).
    static constexpr int S_PlaysPerDay = 10;
    // A revive's price, as the fail window shows it and the server takes it.
    static constexpr long long S_RevivePrice = 100;
    // The levels of a chapter; its last is the boss.
    static constexpr int S_LevelsPerChapter = 10;

    // The same boards for every policy: a run's seed depends on the base, the level and the
    // run only.
    static std::uint32_t SeedOf(unsigned base, int levelId, int run);

    // Plays the table's levels up to index upTo, in one worker.
    static BotCampaignResult Play(const std::vector<protocol::LevelCfgEntry>& table, size_t upTo,
                                  const BotProgressionTables& economy, const BotCampaignSettings& campaign,
                                  const BotWorkerSettings& settings, const BotWorkerPool::Progress& progress);
};

}  // namespace tools
