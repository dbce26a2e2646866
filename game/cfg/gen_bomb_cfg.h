#pragma once
// Bomb rules by crushed-group size; read in row order, the first match wins.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/gen_bomb_cfg_entry.h"

namespace game {

using protocol::GenBombCfgEntry;

class GenBombCfg : public CfgTable<GenBombCfgEntry, &GenBombCfgEntry::Id> {
public:
    static constexpr std::string_view S_TypeName = "GenBombCfg";

    // The first row, in table order, whose two-element TriggerRang holds crushCnt (both ends
    // inclusive); nullptr when none does. Rows with another number of elements never match.
    const GenBombCfgEntry* FindEntryByCrushCnt(int crushCnt) const {
        for (const auto& row : _entryList)
            if (row.TriggerRang.size() == 2 && row.TriggerRang[0] <= crushCnt &&
                crushCnt <= row.TriggerRang[1])
                return &row;
        return nullptr;
    }
};

}  // namespace game
