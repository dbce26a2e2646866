#pragma once
// Props and their coin prices, keyed by prop id.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/prop_cfg_entry.h"

namespace game {

using protocol::PropCfgEntry;

class PropCfg : public CfgTable<PropCfgEntry, &PropCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "PropCfg";
};

}  // namespace game
