#pragma once
// Daily tasks, keyed by task id.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/task_cfg_entry.h"

namespace game {

using protocol::TaskCfgEntry;

class TaskCfg : public CfgTable<TaskCfgEntry, &TaskCfgEntry::TaskId> {
public:
    static constexpr std::string_view S_TypeName = "TaskCfg";
};

}  // namespace game
