#pragma once
// How many bombs of each kind (form id) the level generated.

#include <map>
#include <optional>

namespace game {

struct BombGenRecord {
    // Created on the first bomb.
    std::optional<std::map<int, int>> BombGenDic;

    void RecordGen(int bombId);
};

}  // namespace game
