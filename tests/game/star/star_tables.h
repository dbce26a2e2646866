/*
 * Builds config rows with short helpers and feeds them to CfgMgr as JSON text through its
 * S_PackagedTextReader hook. SetTable stores the text under the path the manager asks for and
 * drops what was loaded, so the next access sees the new rows. StarTablesTest installs the hook
 * and a default set of tables before a test and removes the hook afterwards; a derived fixture
 * runs this SetUp first and then replaces single tables.
 */
#pragma once
// Small tables written by the tests themselves, served to the config store in place of the
// packaged ones, a scratch cache directory, and a fixed seed for the level draws.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/core/random.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/gen_bomb_cfg.h"
#include "game/cfg/global_cfg.h"
#include "game/cfg/grid_cfg.h"
#include "game/cfg/level_cfg.h"
#include "game/cfg/monster_cfg.h"
#include "game/cfg/monster_skill_cfg.h"
#include "protocol/tables/table_file.h"
#include "tests/game/scratch_cache_dir.h"

namespace startest {

inline protocol::GridCfgEntry Grid(int id, int color, int hp = 1, std::vector<std::string> next = {},
                                   std::vector<int> discolor = {}, int addStar = 0) {
    protocol::GridCfgEntry row;
    row.Id = id;
    row.Color = color;
    row.Hp = hp;
    row.Next = std::move(next);
    row.Discolor = std::move(discolor);
    row.AddStarCnt = addStar;
    return row;
}

// The monster and skill ids match the rows that StarTablesTest::SetUp writes, so a level built
// here resolves without further tables.
inline protocol::LevelCfgEntry Level(int id, std::vector<std::string> pool) {
    protocol::LevelCfgEntry row;
    row.Id = id;
    row.Name = "Lv" + std::to_string(id);
    row.CostHeart = 1;
    row.MonsterId = 7;
    row.MonsterHp = 1000;
    row.MonsterSkillId = 70;
    row.GenGridCfg = std::move(pool);
    return row;
}

inline protocol::GlobalCfgEntry Global(std::string name, std::vector<std::string> value) {
    protocol::GlobalCfgEntry row;
    row.Name = std::move(name);
    row.Value = std::move(value);
    return row;
}

inline protocol::GenBombCfgEntry GenBomb(int id, std::vector<int> range, int genId) {
    protocol::GenBombCfgEntry row;
    row.Id = id;
    row.TriggerRang = std::move(range);
    row.GenId = genId;
    return row;
}

class StarTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::InitState(12345);
        // The hook is static but the lambda captures this fixture, so it must not outlive the
        // test; TearDown clears it. A path with no table gives nullopt.
        game::CfgMgr::S_PackagedTextReader = [this](const std::string& path) -> std::optional<std::string> {
            auto it = _texts.find(path);
            if (it == _texts.end()) return std::nullopt;
            return it->second;
        };
        // Plain cells of five colours, the four bombs and the untappable cell.
        SetTable<game::GridCfg>({Grid(101, 1), Grid(102, 2), Grid(103, 3), Grid(104, 4), Grid(105, 5),
                                 Grid(1001, 0), Grid(1101, 0), Grid(1102, 0), Grid(1201, 0), Grid(1301, 6)});
        protocol::MonsterCfgEntry monster;
        monster.Id = 7;
        monster.Name = "Slime";
        SetTable<game::MonsterCfg>({monster});
        protocol::MonsterSkillCfgEntry skill;
        skill.Id = 70;
        skill.HpTriggerNum = 5000;
        skill.UserOpCd = 2;
        // These three lists are read in parallel: entry 0 is weight 3, 2 targets, result 1301, and
        // entry 1 is weight 1, 4 targets, result 1001. They need equal lengths.
        skill.TargetGridWeight = {3, 1};
        skill.TargetGridCnt = {2, 4};
        skill.TargetGridChangeResult = {1301, 1001};
        SetTable<game::MonsterSkillCfg>({skill});
        SetTable<game::LevelCfg>({Level(1, {"101#40", "102#40", "103#30"})});
        SetTable<game::GlobalCfg>({});
        SetTable<game::GenBombCfg>({});
    }

    void TearDown() override {
        game::CfgMgr::S_PackagedTextReader = nullptr;
        // Cached rows would otherwise reach the next test. The check avoids creating the manager
        // just to clear it.
        if (game::CfgMgr::IsValidate()) game::CfgMgr::GetInstance()->ClearAll();
    }

    // Replaces the whole table, so rows a test still needs must be passed again. ClearAll drops
    // the other loaded tables too, but their text stays in _texts and can be read again.
    template <class Table>
    void SetTable(std::vector<typename Table::RowType> rows) {
        protocol::TableFile<typename Table::RowType> file;
        file._entryList = std::move(rows);
        _texts["Cfgs/" + std::string(Table::S_TypeName)] = engine::json::ToJson(file);
        game::CfgMgr::GetInstance()->ClearAll();
    }

    // Error lines reach the console (and a scratch log file) for the rest of the test.
    void LogErrors() { _scratch.LogErrors(); }

    // Must stay declared before _dir, whose initialiser calls Path() on it; members are
    // initialised in declaration order.
    gametest::ScratchCacheDir _scratch{"mt_star"};
    std::filesystem::path _dir = _scratch.Path();
    std::map<std::string, std::string> _texts;
};

}  // namespace startest
