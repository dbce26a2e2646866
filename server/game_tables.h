#pragma once
// The tables the server's rules read, loaded once at start from <content>/Cfgs and indexed
// for the rules: levels in order with their awards, prop prices, colour attack levels and
// experience levels, awards, star boxes, the sign-in calendar, tasks and achievement chains.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "protocol/net_rsp.h"
#include "protocol/tables/task_metric.h"

namespace server {

using ItemList = std::vector<protocol::PlayerSourceInfo>;

struct LevelRule {
    int Id = 0;
    std::vector<int> FirstAwardIds;
    std::vector<int> RepeatAwardIds;
    int MonsterHp = 0;
    std::vector<std::pair<int, int>> Pool;  // (cell form id, count) the level is made from
    int SkillId = 0;
    // The monster's skill: used while its hit points are at most SkillHpTrigger / 10000 of the
    // full, then again after SkillCooldown turns; one use adds at most SkillGain hit points to
    // the board (the cells it changes, at their new forms' hit points, less the one each had).
    int SkillHpTrigger = 0;
    int SkillCooldown = 0;
    int SkillGain = 0;
};

// The revive bonuses, as fractions (0.2 for 20 %).
struct ReviveBonus {
    float HpReduce = 0;
    float GridAdd = 0;
    float AttackAdd = 0;
};

struct AttLevelRule {
    int Level = 0;
    int Attack = 0;
    ItemList UpNeed;  // cost of the next level; empty at the top
};

struct MagicLevelRule {
    int Level = 0;
    int64_t ExpAcc = 0;  // total experience at which the next level is reached
    ItemList UpOut;      // granted when the next level is reached
};

struct BoxRule {
    int Number = 0;  // from 1 along all boxes
    int StarTotal = 0;
    ItemList Award;
};

struct SignInDayRule {
    int Day = 0;
    int RewardId = 0;
    bool Special = false;  // may be claimed double
    ItemList Award;
};

struct TaskRule {
    int TaskId = 0;
    int Metric = 0;
    int Target = 0;
    ItemList Award;
};

struct AchievementLevelRule {
    int Level = 0;
    int Target = 0;
    ItemList Award;
};

// What tasks and achievements count.
using Metric = protocol::TaskMetric;
inline constexpr int kMetricCount = protocol::kTaskMetricCount;
inline constexpr int kColorCount = 5;  // colours 1 to 5; 0 is a bomb's own cell

class GameTables {
public:
    // Loads every table file; false with an error when a table the rules cannot do without
    // (levels, awards, attack levels) is missing or empty. Other missing tables load empty.
    bool Load(const std::string& contentDir, std::string& error);

    const std::vector<LevelRule>& Levels() const { return _levels; }
    const LevelRule* FindLevel(int id) const;
    // The level after id in table order; 0 when id is the last one.
    int NextLevelId(int id) const;
    int FirstLevelId() const { return _levels.empty() ? 0 : _levels.front().Id; }

    int CoinPrice(int propId) const;  // 9999 for a prop without a row
    bool HasProp(int propId) const { return _prices.count(propId) != 0; }
    int MaxCellStars() const { return _maxCellStars; }
    // Hit points of a cell form (at least 1; 1 for an unknown form), and the most of any form.
    int CellHits(int gridId) const;
    int MaxCellHits() const { return _maxCellHits; }
    // The most hit points one discolor adds to the board: a choice's hit points less the one
    // the changed cell had left.
    int DiscolorGain() const { return _discolorGain; }
    // Whether a crush of that many cells makes a bomb (GenBombCfg), and the most hit points of
    // a bomb made.
    bool MakesBomb(int cells) const;
    int BombHits() const { return _bombHits; }
    const ReviveBonus& Revive() const { return _revive; }

    const AttLevelRule* FindAtt(int color, int level) const;
    const std::vector<MagicLevelRule>& MagicLevels(int color) const;
    const ItemList* FindAward(int id) const;
    const std::vector<BoxRule>& Boxes() const { return _boxes; }
    const std::vector<SignInDayRule>& SignInDays() const { return _signIn; }
    const std::vector<TaskRule>& Tasks() const { return _tasks; }
    const TaskRule* FindTask(int id) const;
    const std::map<int, std::vector<AchievementLevelRule>>& Achievements() const { return _achievements; }
    // PropCfg's initial counts.
    const ItemList& StartingBag() const { return _startingBag; }

    // "propId#count" texts; false when one of them is not of that form.
    static bool ParseItems(const std::vector<std::string>& texts, ItemList& out);

private:
    // One loader per table; those the rules cannot do without answer false with the reason.
    bool LoadAwards(const std::string& contentDir, std::string& error);
    bool LoadLevels(const std::string& contentDir, std::string& error);
    void LoadProps(const std::string& contentDir);
    void LoadGrids(const std::string& contentDir);
    void LoadGlobals(const std::string& contentDir);
    void LoadSkills(const std::string& contentDir);
    void LoadBombs(const std::string& contentDir);
    bool LoadAttack(const std::string& contentDir, std::string& error);
    void LoadMagic(const std::string& contentDir);
    void LoadBoxes(const std::string& contentDir);
    void LoadSignIn(const std::string& contentDir);
    void LoadTasks(const std::string& contentDir);
    void LoadAchievements(const std::string& contentDir);

    std::vector<LevelRule> _levels;
    std::map<int, size_t> _levelIndex;
    std::map<int, int> _prices;
    int _maxCellStars = 1;
    std::map<int, int> _cellHits;
    int _maxCellHits = 1;
    int _discolorGain = 0;
    std::vector<std::pair<int, int>> _bombSizes;  // cells of a crush that makes a bomb, from, to
    int _bombHits = 1;
    ReviveBonus _revive;
    std::map<int, std::map<int, AttLevelRule>> _att;
    std::map<int, std::vector<MagicLevelRule>> _magic;
    std::map<int, ItemList> _awards;
    std::vector<BoxRule> _boxes;
    std::vector<SignInDayRule> _signIn;
    std::vector<TaskRule> _tasks;
    std::map<int, std::vector<AchievementLevelRule>> _achievements;
    ItemList _startingBag;
};

}  // namespace server
