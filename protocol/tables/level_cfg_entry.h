/*
 * Plain row record: MT_RECORD lists the fields for the JSON reader and writer, and each field
 * starts at zero or empty, so a newly made row has no indeterminate values.
 */
#pragma once
// One level: its monster, skill and cell pool ("cellId#count" texts).

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct LevelCfgEntry : EERowData {
    int Id = 0;
    std::string Name;
    int CostHeart = 0;
    int MonsterSkillId = 0;
    std::vector<std::string> GenGridCfg;
    std::vector<std::string> FirstAward;
    std::vector<std::string> RepeatAward;
    int MonsterId = 0;
    int MonsterHp = 0;
    MT_RECORD(LevelCfgEntry, Id, Name, CostHeart, MonsterSkillId, GenGridCfg, FirstAward, RepeatAward,
              MonsterId, MonsterHp);
};

}  // namespace protocol
