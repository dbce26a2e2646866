#pragma once
// One level of the player's progress: passed or not, and the best stars earned (0 to 3).

#include "engine/core/json_record.h"

namespace game {

struct UserLvInfo {
    bool IsPass = false;
    int LvCfgId = 0;
    int GotStarNum = 0;

    // Ordered by level id.
    int CompareTo(const UserLvInfo& other) const {
        return LvCfgId < other.LvCfgId ? -1 : (LvCfgId > other.LvCfgId ? 1 : 0);
    }

    MT_RECORD(UserLvInfo, IsPass, LvCfgId, GotStarNum);
};

}  // namespace game
