#pragma once
// Attack levels of the colours (read by the server).

#include "game/cfg/cfg_table.h"
#include "protocol/tables/att_cfg_entry.h"

namespace game {

using protocol::AttCfgEntry;

class AttCfg : public CfgTable<AttCfgEntry, &AttCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "AttCfg";
};

}  // namespace game
