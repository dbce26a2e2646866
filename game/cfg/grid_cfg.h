#pragma once
// Every cell form, keyed by cell id.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/grid_cfg_entry.h"

namespace game {

using protocol::GridCfgEntry;

class GridCfg : public CfgTable<GridCfgEntry, &GridCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "GridCfg";
};

}  // namespace game
