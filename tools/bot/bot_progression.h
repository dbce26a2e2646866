#pragma once
// What a player really owns on reaching each level: the colour attacks grow with the colour
// upgrades the player can pay for, from the coins of first wins and the materials that colour
// experience brings, by the same tables the server applies (AttCfg levels and costs, MagicCfg
// experience steps and what they grant, AwardCfg first-win awards, PropCfg starting bag).
// The player buys every upgrade it can afford after each play, the colour with the lowest level
// first.

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/tables/att_cfg_entry.h"
#include "protocol/tables/award_cfg_entry.h"
#include "protocol/tables/level_cfg_entry.h"
#include "protocol/tables/magic_cfg_entry.h"
#include "protocol/tables/prop_cfg_entry.h"
#include "tools/bot/bot_rewards.h"

namespace tools {

struct BotProgressionTables {
    std::vector<protocol::AttCfgEntry> Att;
    std::vector<protocol::MagicCfgEntry> Magic;
    std::vector<protocol::AwardCfgEntry> Awards;
    std::vector<protocol::PropCfgEntry> Props;
    BotRewardTables Rewards;
    // Reads the table files from dir, each from fallback where dir lacks it; false (error set)
    // when one is missing or broken.
    bool Load(const std::string& dir, const std::string& fallback, std::string& error);
};

// After how many plays the next upgrade (the lowest colour's) waited for coins, and after how
// many for its material: which of the two binds.
struct BotUpgradeWaits {
    int Coins = 0;
    int Materials = 0;
};

class BotProgression {
public:
    explicit BotProgression(const BotProgressionTables& tables);

    // The attack of colours 1 to 5 now.
    std::array<int, 5> Attack() const;
    int ColourLevel(int colour) const { return _level[static_cast<size_t>(colour - 1)]; }
    long long Owned(int propId) const;

    // One play of a level: its first-win awards when first won, its repeat awards when won
    // again, the colour experience either way, then every upgrade the bag pays for.
    void AfterPlay(const protocol::LevelCfgEntry& level, bool won, const std::array<long long, 5>& colourExp);
    // What the player claimed beside the level (sign-in, tasks, achievements, star boxes),
    // spent on upgrades at the end of the next AfterPlay.
    void Grant(const BotClaims& claims);
    // Pays count of propId when the bag holds it; false (nothing taken) when it does not.
    bool Spend(int propId, long long count);
    const BotUpgradeWaits& Waits() const { return _waits; }

private:
    void AddItems(const std::vector<std::string>& items, long long times);
    void AddAward(int awardId);
    void NoteWhatIsShort(int colour);
    bool TryUpgrade(int colour);
    const protocol::AttCfgEntry* AttRow(int colour, int level) const;

    const BotProgressionTables& _t;
    std::array<int, 5> _level{1, 1, 1, 1, 1};
    std::array<long long, 5> _exp{};
    std::array<int, 5> _magicLevel{1, 1, 1, 1, 1};
    std::map<int, long long> _bag;
    std::set<int> _won;  // level ids won once
    BotUpgradeWaits _waits;
};

}  // namespace tools
