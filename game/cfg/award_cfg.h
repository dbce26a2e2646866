#pragma once
// Awards (read by the server).

#include "game/cfg/cfg_table.h"
#include "protocol/tables/award_cfg_entry.h"

namespace game {

using protocol::AwardCfgEntry;

class AwardCfg : public CfgTable<AwardCfgEntry, &AwardCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "AwardCfg";
};

}  // namespace game
