#pragma once
// How often each prop (11 switch, 12 discolor, 13 hammer) was used in the level.

#include <map>
#include <optional>

namespace game {

struct SkillOpRecord {
    // Created on the first use.
    std::optional<std::map<int, int>> UseCntDic;

    void RecordUse(int propId);
};

}  // namespace game
