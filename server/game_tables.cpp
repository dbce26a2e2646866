#include "server/game_tables.h"

#include <algorithm>

#include "engine/core/file_io.h"
#include "engine/core/json_record.h"
#include "protocol/tables/achievement_cfg_entry.h"
#include "protocol/tables/att_cfg_entry.h"
#include "protocol/tables/award_cfg_entry.h"
#include "protocol/tables/gen_bomb_cfg_entry.h"
#include "protocol/tables/global_cfg_entry.h"
#include "protocol/tables/grid_cfg_entry.h"
#include "protocol/tables/item_text.h"
#include "protocol/tables/level_cfg_entry.h"
#include "protocol/tables/magic_cfg_entry.h"
#include "protocol/tables/monster_skill_cfg_entry.h"
#include "protocol/tables/prop_cfg_entry.h"
#include "protocol/tables/sign_in_cfg_entry.h"
#include "protocol/tables/table_file.h"
#include "protocol/tables/task_cfg_entry.h"
#include "protocol/tables/treasure_cfg_entry.h"
#include "server/server_log.h"

namespace server {

namespace {

// On a missing or unparsable file, rows stays as the caller passed it. The loaders ignore the
// result and simply loop over an empty list, so whether an absent table is fatal is decided by
// their own checks afterwards.
template <class Row>
bool ReadTable(const std::string& contentDir, const char* name, std::vector<Row>& rows) {
    const auto text = engine::ReadFileBytes(contentDir + "/Cfgs/" + name + ".json");
    if (!text) {
        ServerLog::Warning(std::string("table missing: ") + name);
        return false;
    }
    protocol::TableFile<Row> file;
    if (!engine::json::FromJson(*text, file)) {
        ServerLog::Error(std::string("table unreadable: ") + name);
        return false;
    }
    rows = std::move(file._entryList);
    return true;
}

// Numbers exactly as the table checker passes them: no spaces, no '+'.
bool ParseInt(const std::string& text, int& out) { return protocol::ItemText::ParseNumber(text, out); }

}  // namespace

// Stops at the first bad text and leaves the items before it in out, so callers must drop out on
// false. An empty list is valid. A count of 0 passes, but a prop id of 0 does not.
bool GameTables::ParseItems(const std::vector<std::string>& texts, ItemList& out) {
    out.clear();
    for (const auto& t : texts) {
        int prop = 0, num = 0;
        if (!protocol::ItemText::ParseIdCount(t, prop, num) || prop <= 0 || num < 0) return false;
        out.push_back({prop, num});
    }
    return true;
}

bool GameTables::Load(const std::string& contentDir, std::string& error) {
    // Awards first: the levels, the calendar, the tasks and the achievements name them.
    if (!LoadAwards(contentDir, error) || !LoadLevels(contentDir, error)) return false;
    LoadProps(contentDir);
    LoadGrids(contentDir);
    LoadGlobals(contentDir);
    LoadSkills(contentDir);
    LoadBombs(contentDir);
    if (!LoadAttack(contentDir, error)) return false;
    LoadMagic(contentDir);
    LoadBoxes(contentDir);
    LoadSignIn(contentDir);
    LoadTasks(contentDir);
    LoadAchievements(contentDir);
    return true;
}

bool GameTables::LoadAwards(const std::string& contentDir, std::string& error) {
    std::vector<protocol::AwardCfgEntry> awards;
    ReadTable(contentDir, "AwardCfg", awards);
    for (const auto& a : awards) {
        ItemList items;
        if (!ParseItems(a.PropList, items)) {
            ServerLog::Warning("AwardCfg row " + std::to_string(a.Id) + " has a bad prop list; skipped");
            continue;
        }
        _awards[a.Id] = std::move(items);
    }
    // Tests what was kept rather than what was read, so a table whose rows were all skipped fails
    // too.
    if (_awards.empty()) {
        error = "AwardCfg is missing or empty";
        return false;
    }
    return true;
}

bool GameTables::LoadLevels(const std::string& contentDir, std::string& error) {
    // Keeps only ids that are already in _awards, so each id stored in a level can be found with
    // FindAward. An unknown one costs the level that award, not the whole row.
    auto awardIds = [&](const std::vector<std::string>& texts, int levelId) {
        std::vector<int> ids;
        for (const auto& t : texts) {
            int id = 0;
            if (ParseInt(t, id) && _awards.count(id)) {
                ids.push_back(id);
            } else {
                ServerLog::Warning("LevelCfg row " + std::to_string(levelId) + " names an unknown award " +
                                   t);
            }
        }
        return ids;
    };
    std::vector<protocol::LevelCfgEntry> levels;
    ReadTable(contentDir, "LevelCfg", levels);
    for (const auto& l : levels) {
        LevelRule r;
        r.Id = l.Id;
        r.FirstAwardIds = awardIds(l.FirstAward, l.Id);
        r.RepeatAwardIds = awardIds(l.RepeatAward, l.Id);
        r.MonsterHp = std::max(0, l.MonsterHp);
        // The pool as the client's maker reads it.
        for (const auto& element : l.GenGridCfg) {
            int id = 0, count = 0;
            if (protocol::ItemText::ParseIdCount(element, id, count, protocol::TextForm::Loose) && count > 0)
                r.Pool.emplace_back(id, count);
        }
        r.SkillId = l.MonsterSkillId;
        _levels.push_back(std::move(r));
    }
    // std::unique removes only neighbouring duplicates, so the sort must come first.
    std::sort(_levels.begin(), _levels.end(),
              [](const LevelRule& a, const LevelRule& b) { return a.Id < b.Id; });
    _levels.erase(std::unique(_levels.begin(), _levels.end(),
                              [](const LevelRule& a, const LevelRule& b) { return a.Id == b.Id; }),
                  _levels.end());
    // The index stores positions, so it is built once sorting and erasing are done. Rows with Ids
    // 3, 1, 3 end as levels 1, 3 and index 1 to 0, 3 to 1.
    for (size_t i = 0; i < _levels.size(); ++i) _levelIndex[_levels[i].Id] = i;
    if (_levels.empty()) {
        error = "LevelCfg is missing or empty";
        return false;
    }
    return true;
}

// Each row gets a price, and with it counts for HasProp, but only positive ids enter the starting
// bag. A negative initial count is listed as 0.
void GameTables::LoadProps(const std::string& contentDir) {
    std::vector<protocol::PropCfgEntry> props;
    ReadTable(contentDir, "PropCfg", props);
    for (const auto& p : props) {
        _prices[p.Id] = p.CoinPrice;
        // A new player starts with every prop's initial count.
        if (p.Id > 0) _startingBag.push_back({p.Id, std::max(0, p.InitNum)});
    }
}

void GameTables::LoadGrids(const std::string& contentDir) {
    std::vector<protocol::GridCfgEntry> grids;
    ReadTable(contentDir, "GridCfg", grids);
    for (const auto& g : grids) {
        _maxCellStars = std::max(_maxCellStars, g.AddStarCnt);
        _cellHits[g.Id] = std::max(1, g.Hp);
        _maxCellHits = std::max(_maxCellHits, g.Hp);
    }
    for (const auto& g : grids) {
        for (int choice : g.Discolor) _discolorGain = std::max(_discolorGain, CellHits(choice) - 1);
    }
}

void GameTables::LoadGlobals(const std::string& contentDir) {
    std::vector<protocol::GlobalCfgEntry> globals;
    ReadTable(contentDir, "GlobalCfg", globals);
    // Written in parts per ten thousand; a missing or unreadable value is no bonus.
    auto fraction = [&](const char* name) {
        // The first row with this name and a readable first value wins. A value of 2000 gives 0.2,
        // and a negative one is raised to 0.
        for (const auto& g : globals) {
            float v = 0;
            if (g.Name == name && !g.Value.empty() &&
                protocol::ItemText::ParseNumber(g.Value[0], v, protocol::TextForm::Loose))
                return std::max(0.0f, v / 10000.0f);
        }
        return 0.0f;
    };
    // Positional initialisation: the order must match the fields of ReviveBonus.
    _revive = {fraction("HpReduce"), fraction("GridAdd"), fraction("AttackAdd")};
}

void GameTables::LoadSkills(const std::string& contentDir) {
    std::vector<protocol::MonsterSkillCfgEntry> skills;
    ReadTable(contentDir, "MonsterSkillCfg", skills);
    std::map<int, const protocol::MonsterSkillCfgEntry*> byId;
    for (const auto& k : skills) byId[k.Id] = &k;
    for (auto& l : _levels) {
        auto it = byId.find(l.SkillId);
        if (it == byId.end()) continue;
        const auto& k = *it->second;
        l.SkillHpTrigger = k.HpTriggerNum;
        l.SkillCooldown = std::max(0, k.UserOpCd);
        // The client's skill has one option per weight; each changes its count of plain cells
        // (one hit point each) into its result form.
        for (size_t i = 0; i < k.TargetGridWeight.size(); ++i) {
            const int count = i < k.TargetGridCnt.size() ? std::max(0, k.TargetGridCnt[i]) : 0;
            const int result = i < k.TargetGridChangeResult.size() ? k.TargetGridChangeResult[i] : 0;
            l.SkillGain = std::max(l.SkillGain, count * (CellHits(result) - 1));
        }
    }
}

void GameTables::LoadBombs(const std::string& contentDir) {
    std::vector<protocol::GenBombCfgEntry> bombs;
    ReadTable(contentDir, "GenBombCfg", bombs);
    for (const auto& b : bombs) {
        // The client's rule: a range of exactly two bounds, inclusive.
        if (b.TriggerRang.size() != 2) continue;
        _bombSizes.emplace_back(b.TriggerRang[0], b.TriggerRang[1]);
        _bombHits = std::max(_bombHits, CellHits(b.GenId));
    }
}

bool GameTables::LoadAttack(const std::string& contentDir, std::string& error) {
    std::vector<protocol::AttCfgEntry> atts;
    ReadTable(contentDir, "AttCfg", atts);
    for (const auto& a : atts) {
        AttLevelRule r;
        // Level is text in this table, so it is parsed before it can serve as a key.
        if (!ParseInt(a.Level, r.Level) || r.Level < 1 || !ParseItems(a.UpNeed, r.UpNeed)) {
            ServerLog::Warning("AttCfg row " + std::to_string(a.Id) + " is malformed; skipped");
            continue;
        }
        r.Attack = a.AttValue;
        // std::move is only a cast here, so r.Level is still intact when it is used as the key. A
        // later row with the same colour and level replaces the earlier one.
        _att[a.ColorId][r.Level] = std::move(r);
    }
    // Only level 1 of each colour is required; gaps higher up are not checked, and FindAtt answers
    // nullptr for them.
    for (int c = 1; c <= kColorCount; ++c) {
        if (!FindAtt(c, 1)) {
            error = "AttCfg has no level 1 of colour " + std::to_string(c);
            return false;
        }
    }
    return true;
}

void GameTables::LoadMagic(const std::string& contentDir) {
    std::vector<protocol::MagicCfgEntry> magics;
    ReadTable(contentDir, "MagicCfg", magics);
    for (const auto& m : magics) {
        MagicLevelRule r;
        if (!ParseInt(m.Level, r.Level) || !ParseItems(m.UpOut, r.UpOut)) {
            ServerLog::Warning("MagicCfg row " + std::to_string(m.Id) + " is malformed; skipped");
            continue;
        }
        r.ExpAcc = m.ExpAcc;
        _magic[m.ColorId].push_back(std::move(r));
    }
    // Rows of a colour may stand anywhere in the file, so each list is sorted by level once all
    // are collected.
    for (auto& [color, rows] : _magic) {
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Level < b.Level; });
    }
}

void GameTables::LoadBoxes(const std::string& contentDir) {
    std::vector<protocol::TreasureCfgEntry> boxes;
    ReadTable(contentDir, "TreasureCfg", boxes);
    // Sorted before numbering, because a box's number is its place in Id order.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    for (const auto& b : boxes) {
        BoxRule r;
        if (!ParseItems(b.Star_Total_Award, r.Award)) {
            ServerLog::Warning("TreasureCfg row " + std::to_string(b.Id) + " is malformed; skipped");
            continue;
        }
        // Counts the boxes kept so far, so a skipped row leaves no gap: Ids 10, 20 and 30 with 20
        // malformed become numbers 1 and 2.
        r.Number = static_cast<int>(_boxes.size()) + 1;
        r.StarTotal = b.Star_Total_Prop;
        _boxes.push_back(std::move(r));
    }
}

void GameTables::LoadSignIn(const std::string& contentDir) {
    std::vector<protocol::SignInCfgEntry> days;
    ReadTable(contentDir, "SignInCfg", days);
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.Day < b.Day; });
    for (const auto& d : days) {
        // A day whose reward id is unknown stays in the calendar with an empty award, so the list
        // keeps its length.
        const ItemList* award = FindAward(d.RewardId);
        _signIn.push_back({d.Day, d.RewardId, d.RewardType == 1, award ? *award : ItemList{}});
    }
}

void GameTables::LoadTasks(const std::string& contentDir) {
    std::vector<protocol::TaskCfgEntry> tasks;
    ReadTable(contentDir, "TaskCfg", tasks);
    for (const auto& t : tasks) {
        const ItemList* award = FindAward(t.RewardId);
        _tasks.push_back({t.TaskId, protocol::TaskMetricOf(t.TaskId), std::max(1, t.TaskTargetCount),
                          award ? *award : ItemList{}});
    }
}

void GameTables::LoadAchievements(const std::string& contentDir) {
    std::vector<protocol::AchievementCfgEntry> achs;
    ReadTable(contentDir, "AchievementCfg", achs);
    for (const auto& a : achs) {
        const ItemList* award = FindAward(a.RewardId);
        _achievements[a.AchievementId].push_back(
            {a.TaskLevel, std::max(1, a.TaskTargetCount), award ? *award : ItemList{}});
    }
    // Puts each chain in ascending level order, whatever the order of the rows.
    for (auto& [id, chain] : _achievements) {
        std::sort(chain.begin(), chain.end(), [](const auto& a, const auto& b) { return a.Level < b.Level; });
    }
}

const LevelRule* GameTables::FindLevel(int id) const {
    auto it = _levelIndex.find(id);
    return it == _levelIndex.end() ? nullptr : &_levels[it->second];
}

int GameTables::NextLevelId(int id) const {
    auto it = _levelIndex.find(id);
    // Goes by position, not by id + 1, so gaps between ids do not matter. With levels 1, 3 and 7,
    // the level after 3 is 7; both 7 and an unknown id give 0.
    if (it == _levelIndex.end() || it->second + 1 >= _levels.size()) return 0;
    return _levels[it->second + 1].Id;
}

int GameTables::CellHits(int gridId) const {
    auto it = _cellHits.find(gridId);
    return it == _cellHits.end() ? 1 : it->second;
}

bool GameTables::MakesBomb(int cells) const {
    return std::any_of(_bombSizes.begin(), _bombSizes.end(),
                       [cells](const auto& r) { return r.first <= cells && cells <= r.second; });
}

int GameTables::CoinPrice(int propId) const {
    auto it = _prices.find(propId);
    return it == _prices.end() ? 9999 : it->second;
}

// Uses find at both steps, since operator[] would insert empty entries and is not available on a
// const map.
const AttLevelRule* GameTables::FindAtt(int color, int level) const {
    auto c = _att.find(color);
    if (c == _att.end()) return nullptr;
    auto l = c->second.find(level);
    return l == c->second.end() ? nullptr : &l->second;
}

const std::vector<MagicLevelRule>& GameTables::MagicLevels(int color) const {
    // Static, so the reference returned for a colour without rows stays valid after the call.
    static const std::vector<MagicLevelRule> kNone;
    auto it = _magic.find(color);
    return it == _magic.end() ? kNone : it->second;
}

const ItemList* GameTables::FindAward(int id) const {
    auto it = _awards.find(id);
    return it == _awards.end() ? nullptr : &it->second;
}

const TaskRule* GameTables::FindTask(int id) const {
    for (const auto& t : _tasks) {
        if (t.TaskId == id) return &t;
    }
    return nullptr;
}

}  // namespace server
