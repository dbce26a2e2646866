#pragma once
// How many of one counted item (coins, hearts, props, counters) the player owns.

#include "engine/core/json_record.h"

namespace game {

struct BagItem {
    int PropCfgId = 0;
    int Cnt = 0;

    MT_RECORD(BagItem, PropCfgId, Cnt);
};

}  // namespace game
