#pragma once
// Named global numbers, keyed by name (compared exactly, case-sensitive). Values are text;
// fractions are written in parts per ten thousand (2000 means 20 %).

#include <string>

#include "game/cfg/cfg_table.h"
#include "protocol/tables/global_cfg_entry.h"

namespace game {

using protocol::GlobalCfgEntry;

class GlobalCfg : public CfgTable<GlobalCfgEntry, &GlobalCfgEntry::Name> {
public:
    static constexpr std::string_view S_TypeName = "GlobalCfg";

    // The first value of the row divided by 10000; 0 for a missing row, an empty value list
    // or a value that is not a number.
    float GetTenThousandthValue(const std::string& name) const;
    // Value[clamp(index, 0, length - 1)] as an integer; 0 for a missing row, an empty value
    // list or a value that is not a number.
    int GetClampedIntValue(const std::string& name, int index) const;
};

}  // namespace game
