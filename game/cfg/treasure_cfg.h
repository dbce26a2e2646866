#pragma once
// Star boxes (read by the server).

#include "game/cfg/cfg_table.h"
#include "protocol/tables/treasure_cfg_entry.h"

namespace game {

using protocol::TreasureCfgEntry;

class TreasureCfg : public CfgTable<TreasureCfgEntry, &TreasureCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "TreasureCfg";
};

}  // namespace game
