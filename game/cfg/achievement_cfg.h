#pragma once
// Achievements, keyed by achievement id * 10000 + level.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/achievement_cfg_entry.h"

namespace game {

using protocol::AchievementCfgEntry;

class AchievementCfg : public CfgTable<AchievementCfgEntry, &AchievementCfgEntry::TaskId> {
public:
    static constexpr std::string_view S_TypeName = "AchievementCfg";
};

}  // namespace game
