/*
 * Row data only; the three TargetGrid lists are parallel, so an option is added or removed at the
 * same index in all of them, and the struct itself does not compare their lengths.
 */
#pragma once
// One monster skill; option i is (TargetGridWeight[i], TargetGridCnt[i], TargetGridChangeResult[i]).

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/tables/ee_row_data.h"

namespace protocol {

struct MonsterSkillCfgEntry : EERowData {
    int Id = 0;
    int HpTriggerNum = 0;
    int UserOpCd = 0;
    std::vector<int> TargetGridWeight;
    std::vector<int> TargetGridChangeResult;
    std::vector<int> TargetGridCnt;
    MT_RECORD(MonsterSkillCfgEntry, Id, HpTriggerNum, UserOpCd, TargetGridWeight, TargetGridChangeResult,
              TargetGridCnt);
};

}  // namespace protocol
