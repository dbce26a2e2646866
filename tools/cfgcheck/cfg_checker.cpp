/*
 * Checks a folder of JSON tables and returns the problems as lines of text, an empty list meaning
 * none were found. Each file passes through layout, key and field checks on its raw JSON; known
 * tables that get through the layout check are kept by name. Once all files are read, the kept
 * tables are decoded into typed rows and their references to one another are checked. One Checker
 * gathers the lines from every stage, and checking goes on after a problem, so a single run can
 * report many.
 */
#include "tools/cfgcheck/cfg_checker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>

#include "engine/core/json_record.h"
#include "protocol/tables/achievement_cfg_entry.h"
#include "protocol/tables/att_cfg_entry.h"
#include "protocol/tables/award_cfg_entry.h"
#include "protocol/tables/chapter_cfg_entry.h"
#include "protocol/tables/gen_bomb_cfg_entry.h"
#include "protocol/tables/global_cfg_entry.h"
#include "protocol/tables/grid_cfg_entry.h"
#include "protocol/tables/item_text.h"
#include "protocol/tables/level_cfg_entry.h"
#include "protocol/tables/magic_cfg_entry.h"
#include "protocol/tables/monster_cfg_entry.h"
#include "protocol/tables/monster_skill_cfg_entry.h"
#include "protocol/tables/prop_cfg_entry.h"
#include "protocol/tables/sign_in_cfg_entry.h"
#include "protocol/tables/table_file.h"
#include "protocol/tables/task_cfg_entry.h"
#include "protocol/tables/treasure_cfg_entry.h"

namespace tools {

namespace {

using engine::json::Json;
using Problems = std::vector<std::string>;

// The pool message spells out 100 itself, so a change here has to be made there too; the same goes
// for the "four" in the Discolor message.
constexpr int kGridCells = 100;
constexpr size_t kMaxDiscolor = 4;

// The checker holds the tables to their exact written form.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    if (!protocol::ItemText::ParseNumber(text, value)) return std::nullopt;
    return value;
}

// "id#count" with both parts integers.
std::optional<std::pair<int, int>> ParsePair(const std::string& text) {
    int id = 0;
    int count = 0;
    if (!protocol::ItemText::ParseIdCount(text, id, count)) return std::nullopt;
    return std::make_pair(id, count);
}

// Picks the test at compile time from the C++ type of the row's member. An int field takes 3 but
// neither 3.0 nor "3".
template <class F>
bool JsonTypeFits(const Json& j) {
    if constexpr (std::is_same_v<F, int>)
        return j.is_number_integer();
    else if constexpr (std::is_same_v<F, std::string>)
        return j.is_string();
    else if constexpr (std::is_same_v<F, std::vector<int>>) {
        // An empty array passes, since there is no element to refuse.
        return j.is_array() &&
               std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number_integer(); });
    } else if constexpr (std::is_same_v<F, std::vector<std::string>>) {
        return j.is_array() && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_string(); });
    } else {
        // The condition depends on F, so it breaks the build only when a row class brings in a
        // type not handled above. A new field type needs its own branch here.
        static_assert(sizeof(F) == 0, "table field of an unchecked type");
        return false;
    }
}

// Text keys are taken without quotes and others as their JSON text, so the number 7 and the string
// "7" count as the same key.
std::string KeyText(const Json& key) { return key.is_string() ? key.get<std::string>() : key.dump(); }

// One table file as read: its raw JSON and, for known tables, its rows.
struct RawTable {
    // The file name without its extension, such as LevelCfg; it is the key for finding known
    // tables and the prefix of each problem line.
    std::string Name;
    Json Root;
};

// Holds a reference to the caller's list, which must outlive it.
class Checker {
public:
    explicit Checker(Problems& problems) : _problems(problems) {}

    void Add(const std::string& table, const std::string& what) { _problems.push_back(table + ": " + what); }

    // Layout and unique keys, for every table.
    bool CheckLayout(const RawTable& raw, const std::string& knownKey) {
        // False means the rows cannot be walked at all, and the caller then drops the table.
        // Problems in single rows are reported but still give true, so later steps must cope with
        // such rows.
        if (!raw.Root.is_object()) {
            Add(raw.Name, "the file is not a JSON object");
            return false;
        }
        auto list = raw.Root.find("_entryList");
        if (list == raw.Root.end()) return true;  // an empty table
        if (!list->is_array()) {
            Add(raw.Name, "_entryList is not an array");
            return false;
        }
        std::string key = knownKey;
        // A known table brings its key name along; any other may name it in KeyFieldName. With
        // neither, uniqueness is not checked.
        if (key.empty()) {
            auto k = raw.Root.find("KeyFieldName");
            if (k != raw.Root.end() && k->is_string()) key = k->get<std::string>();
        }
        std::set<std::string> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& row = (*list)[i];
            if (!row.is_object()) {
                Add(raw.Name, "row " + std::to_string(i) + " is not an object");
                continue;
            }
            if (key.empty()) continue;
            auto k = row.find(key);
            if (k == row.end()) {
                Add(raw.Name, "row " + std::to_string(i) + " has no key " + key);
                continue;
            }
            // insert tells whether the key was new, so each further copy is reported: keys 1, 2,
            // 1, 1 give two lines.
            if (!seen.insert(KeyText(*k)).second) Add(raw.Name, "key " + KeyText(*k) + " is repeated");
        }
        return true;
    }

    // Field names and JSON types of a known table's rows.
    template <class Row>
    void CheckFields(const RawTable& raw) {
        auto list = raw.Root.find("_entryList");
        if (list == raw.Root.end() || !list->is_array()) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& row = (*list)[i];
            // Already reported by the layout check, and it has no fields to look up.
            if (!row.is_object()) continue;
            std::set<std::string> known;
            // The row class calls back with each field's name and member pointer. The pointer
            // gives the type to test against, and the names collected here serve the search for
            // unknown fields below.
            Row::MtVisitFields([&](const char* name, auto member) {
                using F = std::decay_t<decltype(std::declval<Row&>().*member)>;
                known.insert(name);
                auto it = row.find(name);
                // An absent field is no problem here; only a present one of the wrong type is.
                if (it != row.end() && !JsonTypeFits<F>(*it))
                    Add(raw.Name, "row " + std::to_string(i) + ": " + name + " has the wrong type");
            });
            // The reverse direction: whatever the file has and the row class does not, such as a
            // misspelt name, is reported.
            for (auto it = row.begin(); it != row.end(); ++it)
                if (!known.count(it.key()))
                    Add(raw.Name, "row " + std::to_string(i) + ": unknown field " + it.key());
        }
    }

private:
    Problems& _problems;
};

// Decodes a kept table into typed rows. It gives nullopt when the table was not kept or does not
// decode, which differs from a table without rows.
template <class Row>
std::optional<std::vector<Row>> Rows(const std::map<std::string, RawTable>& tables, const std::string& name) {
    auto it = tables.find(name);
    if (it == tables.end()) return std::nullopt;
    protocol::TableFile<Row> file;
    if (!engine::json::FromJsonValue(it->second.Root, file)) return std::nullopt;
    return file._entryList;
}

// Collects one field of all rows for lookups. Without rows the set is empty, so every id looked up
// in it counts as missing.
template <class Row, class Key>
std::set<Key> Keys(const std::optional<std::vector<Row>>& rows, Key Row::*field) {
    std::set<Key> keys;
    if (rows)
        for (const auto& r : *rows) keys.insert(r.*field);
    return keys;
}

// Both ends belong to the range: 400 and 499 are random forms, 399 and 500 are not.
bool IsRandomForm(int id) { return id >= 400 && id <= 499; }

// Takes the tables one after another, skipping those that could not be decoded. Ids of cells,
// monsters, skills and levels are looked up even when their table is absent, while prop and award
// references are checked only when PropCfg or AwardCfg was decoded.
void CheckReferences(const std::map<std::string, RawTable>& tables, Checker& check) {
    using namespace protocol;
    const auto grids = Rows<GridCfgEntry>(tables, "GridCfg");
    const auto levels = Rows<LevelCfgEntry>(tables, "LevelCfg");
    const auto monsters = Rows<MonsterCfgEntry>(tables, "MonsterCfg");
    const auto skills = Rows<MonsterSkillCfgEntry>(tables, "MonsterSkillCfg");
    const auto bombs = Rows<GenBombCfgEntry>(tables, "GenBombCfg");
    const auto globals = Rows<GlobalCfgEntry>(tables, "GlobalCfg");
    const auto props = Rows<PropCfgEntry>(tables, "PropCfg");
    const auto awards = Rows<AwardCfgEntry>(tables, "AwardCfg");
    const auto chapters = Rows<ChapterCfgEntry>(tables, "ChapterCfg");

    const auto gridIds = Keys(grids, &GridCfgEntry::Id);
    const auto levelIds = Keys(levels, &LevelCfgEntry::Id);
    const auto monsterIds = Keys(monsters, &MonsterCfgEntry::Id);
    const auto skillIds = Keys(skills, &MonsterSkillCfgEntry::Id);
    const auto propIds = Keys(props, &PropCfgEntry::Id);
    const auto awardIds = Keys(awards, &AwardCfgEntry::Id);

    // A reference into a table that is not there at all is as broken as a missing row.
    auto needGrid = [&](const std::string& table, const std::string& where, int id) {
        if (!gridIds.count(id)) check.Add(table, where + " " + std::to_string(id) + " is no GridCfg row");
    };

    if (grids) {
        for (const auto& g : *grids) {
            const std::string where = "row " + std::to_string(g.Id);
            if (g.Hp <= 0) check.Add("GridCfg", where + ": Hp must be at least 1");
            if (g.Color < 0 || g.Color > 5) check.Add("GridCfg", where + ": Color must be 0 to 5");
            for (const auto& next : g.Next) {
                // Next holds texts, so each has to parse as a number before it can be looked up.
                auto id = ParseInt(next);
                if (!id)
                    check.Add("GridCfg", where + ": Next \"" + next + "\" is not a cell id");
                else
                    needGrid("GridCfg", where + ": Next", *id);
            }
            if (IsRandomForm(g.Id) && g.Next.empty())
                check.Add("GridCfg", where + ": a random-form cell needs its forms in Next");
            if (g.Discolor.size() > kMaxDiscolor)
                check.Add("GridCfg", where + ": more than four Discolor choices");
            for (int id : g.Discolor) needGrid("GridCfg", where + ": Discolor", id);
        }
    }
    if (skills) {
        for (const auto& s : *skills) {
            const std::string where = "row " + std::to_string(s.Id);
            // The three lists describe the options side by side, one position per option.
            // Comparing the first with the other two covers all pairs: lengths 3, 3 and 2 are
            // reported.
            if (s.TargetGridWeight.size() != s.TargetGridCnt.size() ||
                s.TargetGridWeight.size() != s.TargetGridChangeResult.size())
                check.Add(
                    "MonsterSkillCfg",
                    where + ": TargetGridWeight, TargetGridCnt and TargetGridChangeResult differ in length");
            if (s.TargetGridWeight.empty()) check.Add("MonsterSkillCfg", where + ": no options");
            for (int id : s.TargetGridChangeResult)
                needGrid("MonsterSkillCfg", where + ": TargetGridChangeResult", id);
            for (int w : s.TargetGridWeight)
                if (w < 0) check.Add("MonsterSkillCfg", where + ": a negative weight");
        }
    }
    if (bombs) {
        for (const auto& b : *bombs) {
            const std::string where = "row " + std::to_string(b.Id);
            // The length is tested first, so the two elements are read only when they exist. Equal
            // ends are allowed: 5, 5 passes and 7, 5 does not.
            if (b.TriggerRang.size() != 2 || b.TriggerRang[0] > b.TriggerRang[1])
                check.Add("GenBombCfg", where + ": TriggerRang must be two sizes, smallest first");
            needGrid("GenBombCfg", where + ": GenId", b.GenId);
        }
    }
    if (levels) {
        for (const auto& l : *levels) {
            const std::string where = "row " + std::to_string(l.Id);
            if (!monsterIds.count(l.MonsterId))
                check.Add("LevelCfg",
                          where + ": MonsterId " + std::to_string(l.MonsterId) + " is no MonsterCfg row");
            if (!skillIds.count(l.MonsterSkillId))
                check.Add("LevelCfg", where + ": MonsterSkillId " + std::to_string(l.MonsterSkillId) +
                                          " is no MonsterSkillCfg row");
            if (l.MonsterHp <= 0) check.Add("LevelCfg", where + ": MonsterHp must be positive");
            // Adds up the counts of the level's cells: "101#60" and "102#30" make 90, which is
            // short of a board. Elements that do not parse or have no positive count add nothing,
            // so one bad element can also bring on the pool message.
            long long pool = 0;
            for (const auto& element : l.GenGridCfg) {
                auto pair = ParsePair(element);
                if (!pair) {
                    check.Add("LevelCfg", where + ": GenGridCfg \"" + element + "\" is not id#count");
                    continue;
                }
                // An unknown cell id is reported, but its count still goes into the pool.
                needGrid("LevelCfg", where + ": GenGridCfg", pair->first);
                if (pair->second <= 0)
                    check.Add("LevelCfg", where + ": GenGridCfg \"" + element + "\" has no cells");
                else
                    pool += pair->second;
            }
            if (pool < kGridCells)
                check.Add("LevelCfg",
                          where + ": the pool holds " + std::to_string(pool) + " cells, a board needs 100");
            if (awards) {
                // Loops over pointers to the two lists, so neither is copied.
                for (const auto* list : {&l.FirstAward, &l.RepeatAward})
                    for (const auto& award : *list) {
                        auto id = ParseInt(award);
                        // The test for a parsed id must come first, as the lookup reads its value.
                        if (!id || !awardIds.count(*id))
                            check.Add("LevelCfg", where + ": award \"" + award + "\" is no AwardCfg row");
                    }
            }
        }
    }
    if (chapters) {
        for (const auto& c : *chapters)
            for (int id : c.LevelIdList)
                if (!levelIds.count(id))
                    check.Add("ChapterCfg", "row " + std::to_string(c.Id) + ": level " + std::to_string(id) +
                                                " is no LevelCfg row");
    }
    // Item lists are "propId#count" texts naming PropCfg rows.
    auto needProps = [&](const std::string& table, int rowId, const char* field,
                         const std::vector<std::string>& items) {
        // Without PropCfg the item lists are passed over entirely, their written form included.
        if (!props) return;
        for (const auto& item : items) {
            auto pair = ParsePair(item);
            const std::string where = "row " + std::to_string(rowId) + ": " + field;
            if (!pair)
                check.Add(table, where + " \"" + item + "\" is not propId#count");
            else if (!propIds.count(pair->first))
                check.Add(table, where + " prop " + std::to_string(pair->first) + " is no PropCfg row");
        }
    };
    if (awards)
        for (const auto& a : *awards) needProps("AwardCfg", a.Id, "PropList", a.PropList);
    // These tables are needed only by their own check, so they are decoded on the spot and skipped
    // when that fails.
    if (const auto atts = Rows<AttCfgEntry>(tables, "AttCfg"))
        for (const auto& a : *atts) {
            needProps("AttCfg", a.Id, "UpNeed", a.UpNeed);
            needProps("AttCfg", a.Id, "UpOut", a.UpOut);
        }
    if (const auto magics = Rows<MagicCfgEntry>(tables, "MagicCfg"))
        for (const auto& m : *magics) needProps("MagicCfg", m.Id, "UpOut", m.UpOut);
    if (const auto boxes = Rows<TreasureCfgEntry>(tables, "TreasureCfg"))
        for (const auto& t : *boxes) needProps("TreasureCfg", t.Id, "Star_Total_Award", t.Star_Total_Award);

    // Rewards of the calendar, tasks and achievements name AwardCfg rows.
    auto needAward = [&](const std::string& table, const std::string& where, int rewardId) {
        if (awards && !awardIds.count(rewardId))
            check.Add(table, where + ": RewardId " + std::to_string(rewardId) + " is no AwardCfg row");
    };
    if (const auto days = Rows<SignInCfgEntry>(tables, "SignInCfg"))
        for (const auto& d : *days) needAward("SignInCfg", "row " + std::to_string(d.Day), d.RewardId);
    if (const auto tasks = Rows<TaskCfgEntry>(tables, "TaskCfg"))
        for (const auto& t : *tasks) needAward("TaskCfg", "row " + std::to_string(t.TaskId), t.RewardId);
    if (const auto achievements = Rows<AchievementCfgEntry>(tables, "AchievementCfg"))
        for (const auto& a : *achievements) {
            const std::string where = "row " + std::to_string(a.TaskId);
            needAward("AchievementCfg", where, a.RewardId);
            // Achievement 3 at level 2 must have TaskId 3 * 10000 + 2 = 30002.
            if (a.TaskId != a.AchievementId * 10000 + a.TaskLevel)
                check.Add("AchievementCfg", where + ": TaskId must be AchievementId * 10000 + TaskLevel");
        }
    if (globals) {
        // Points into globals, which lives until the function returns. Of rows with the same name
        // the last one stays.
        std::map<std::string, const GlobalCfgEntry*> byName;
        for (const auto& g : *globals) byName[g.Name] = &g;
        // These four settings must exist with at least one value, and each of their values must be
        // a whole number. Other rows of GlobalCfg are not looked at here.
        for (const char* name : {"HpReduce", "GridAdd", "AttackAdd", "ReviveNeed"}) {
            auto it = byName.find(name);
            if (it == byName.end() || it->second->Value.empty()) {
                check.Add("GlobalCfg", std::string(name) + " has no value");
                continue;
            }
            for (const auto& v : it->second->Value)
                if (!ParseInt(v))
                    check.Add("GlobalCfg", std::string(name) + ": \"" + v + "\" is not a whole number");
        }
    }
}

// Known tables: their key field and the field check of their row class.
struct KnownTable {
    // Passed to the layout check, where it takes the place of any key the file names itself.
    std::string Key;
    // Hides the row class behind one signature, so tables of different row types fit in one map.
    std::function<void(Checker&, const RawTable&)> CheckFields;
};

// Ties a row class to its key field; the lambda takes no captures, as Row is fixed at compile
// time.
template <class Row>
KnownTable Known(const char* key) {
    return {key, [](Checker& check, const RawTable& raw) { check.CheckFields<Row>(raw); }};
}

const std::map<std::string, KnownTable>& KnownTables() {
    using namespace protocol;
    // Built once, on the first call. A table added here gets its fields checked and also becomes
    // required, since the folder check reports each name without a file; references to or from it
    // need their own code in CheckReferences.
    static const std::map<std::string, KnownTable> known = {
        {"LevelCfg", Known<LevelCfgEntry>("Id")},
        {"GridCfg", Known<GridCfgEntry>("Id")},
        {"MonsterCfg", Known<MonsterCfgEntry>("Id")},
        {"MonsterSkillCfg", Known<MonsterSkillCfgEntry>("Id")},
        {"GenBombCfg", Known<GenBombCfgEntry>("Id")},
        {"GlobalCfg", Known<GlobalCfgEntry>("Name")},
        {"PropCfg", Known<PropCfgEntry>("Id")},
        {"TaskCfg", Known<TaskCfgEntry>("TaskId")},
        {"AchievementCfg", Known<AchievementCfgEntry>("TaskId")},
        {"SignInCfg", Known<SignInCfgEntry>("Day")},
        {"AttCfg", Known<AttCfgEntry>("Id")},
        {"MagicCfg", Known<MagicCfgEntry>("Id")},
        {"AwardCfg", Known<AwardCfgEntry>("Id")},
        {"ChapterCfg", Known<ChapterCfgEntry>("Id")},
        {"TreasureCfg", Known<TreasureCfgEntry>("Id")},
    };
    return known;
}

}  // namespace

std::vector<std::string> CfgChecker::CheckDir(const std::string& dir) {
    Problems problems;
    Checker check(problems);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        problems.push_back(dir + ": not a folder");
        return problems;
    }
    std::vector<std::filesystem::path> files;
    // Only .json files directly in the folder count. If the folder cannot be opened for listing,
    // the loop finds nothing and every known table is reported missing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // The order of directory entries is unspecified; sorting makes the report come out the same
    // each time.
    std::sort(files.begin(), files.end());

    std::map<std::string, RawTable> tables;
    for (const auto& path : files) {
        RawTable raw;
        raw.Name = path.stem().string();
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = engine::json::Parse(text.str());
        if (!parsed) {
            check.Add(raw.Name, "the file is not JSON");
            // The table is not kept, so ids that point into it may be reported as well.
            continue;
        }
        raw.Root = std::move(*parsed);
        auto known = KnownTables().find(raw.Name);
        const bool isKnown = known != KnownTables().end();
        // An unknown table passes an empty key name and gets the layout check alone.
        if (!check.CheckLayout(raw, isKnown ? known->second.Key : std::string())) continue;
        if (isKnown) {
            known->second.CheckFields(check, raw);
            // The move empties raw, so it has to follow the field check.
            tables.emplace(raw.Name, std::move(raw));
        }
    }
    // The game loads every table it knows: one left out of the folder is missing from the build.
    for (const auto& [name, table] : KnownTables()) {
        // Goes by file name and not by the kept tables, so a file that is present but broken is
        // not also called missing.
        const bool present = std::any_of(files.begin(), files.end(),
                                         [&name = name](const auto& path) { return path.stem() == name; });
        if (!present) check.Add(name, "the table is missing");
    }
    // Has to wait until every file is read, because references run both ways through the sorted
    // order: LevelCfg points ahead to MonsterCfg and back to GridCfg.
    CheckReferences(tables, check);
    return problems;
}

}  // namespace tools
