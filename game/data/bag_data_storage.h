#pragma once
// The bag as a snapshot record.

#include <string_view>
#include <vector>

#include "engine/core/json_record.h"
#include "game/data/bag_item.h"

namespace game {

struct BagDataStorage {
    static constexpr std::string_view S_TypeName = "BagDataStorage";

    std::vector<BagItem> BagItemList;

    MT_RECORD(BagDataStorage, BagItemList);
};

}  // namespace game
