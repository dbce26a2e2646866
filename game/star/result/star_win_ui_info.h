#pragma once
// What the win window shows: each colour's growth, the level's reward and the run's stars.

#include <vector>

#include "game/cfg/prop_item.h"
#include "game/star/magic_lv_up_info.h"

namespace game {

struct StarWinUIInfo {
    std::vector<MagicLvUpInfo> MagicLvUpInfos;
    // Empty when the answer carried no reward.
    std::vector<PropItem> AwardItems;
    int GotStarLvNum = 0;
};

}  // namespace game
