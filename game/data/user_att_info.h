#pragma once
// One cell colour's attack level, its attack value at that level and the cost of the next
// upgrade. Deliberately not a record: colour levels always come from the server.

#include <optional>
#include <vector>

#include "game/cfg/prop_item.h"

namespace game {

struct UserAttInfo {
    int ColorId = 0;
    int Level = 0;
    int AttValue = 0;
    // Absent until the server sends it.
    std::optional<std::vector<PropItem>> UpNeed;
};

}  // namespace game
