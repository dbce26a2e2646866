#pragma once
// The level progress snapshot. The map is rebuilt after loading and never written.

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/json_record.h"
#include "game/data/user_lv_info.h"

namespace game {

struct UserLvDataStorage {
    static constexpr std::string_view S_TypeName = "UserLvDataStorage";

    int MaxPassedLvId = 0;
    // Absent (not empty) in a fresh record: the level list is then built from the table.
    std::optional<std::vector<UserLvInfo>> UserLvInfoList;
    // Level id -> position in UserLvInfoList.
    std::unordered_map<int, int> UserLvInfoDic;

    void DoMap();
    UserLvInfo* Find(int lvCfgId);

    MT_RECORD(UserLvDataStorage, MaxPassedLvId, UserLvInfoList);
};

}  // namespace game
