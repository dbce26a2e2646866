#pragma once
// Chapters and their levels (read by the server).

#include "game/cfg/cfg_table.h"
#include "protocol/tables/chapter_cfg_entry.h"

namespace game {

using protocol::ChapterCfgEntry;

class ChapterCfg : public CfgTable<ChapterCfgEntry, &ChapterCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "ChapterCfg";
};

}  // namespace game
