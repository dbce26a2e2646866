#pragma once
// Experience levels of the colours (read by the server).

#include "game/cfg/cfg_table.h"
#include "protocol/tables/magic_cfg_entry.h"

namespace game {

using protocol::MagicCfgEntry;

class MagicCfg : public CfgTable<MagicCfgEntry, &MagicCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "MagicCfg";
};

}  // namespace game
