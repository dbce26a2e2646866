/*
 * Turns a GridCfg row into a cell form in two layers: the row's own values, then one copy for each
 * row its Next list names. The copies get values only, so rows that name each other cannot nest
 * without end.
 */
#include "game/star/grid_cfg_info.h"

#include <string>

#include "framework/base/g_log.h"
#include "protocol/tables/item_text.h"

namespace game {

namespace {

void CopyRowValues(GridCfgInfo& info, const GridCfgEntry& entry) {
    info.CfgId = entry.Id;
    info.CfgColorId = entry.Color;
    info.CfgHp = entry.Hp;
    info.CrushStarLvNum = entry.AddStarCnt;
    info.DiscolorGridId = entry.Discolor;
}

}  // namespace

void GridCfgInfo::InitByCfgEntry(const GridCfgEntry& entry, const GridCfg& gCfg) {
    CopyRowValues(*this, entry);
    // Clearing first keeps forms of an earlier row from surviving when this one has no Next.
    CfgNextGridInfoList.reset();
    if (entry.Next.empty()) return;
    CfgNextGridInfoList.emplace();
    CfgNextGridInfoList->reserve(entry.Next.size());
    for (const std::string& text : entry.Next) {
        int id = 0;
        const GridCfgEntry* next = protocol::ItemText::ParseNumber(text, id, protocol::TextForm::Loose)
                                       ? gCfg.GetEntryByKey(id)
                                       : nullptr;
        if (next == nullptr) {
            // A broken table: the form is left out rather than shown as a blank cell.
            fw::GLog::LogE("GridCfg Error " + text);
            continue;
        }
        // Skipped entries leave no gap: if the second of three fails, the third form takes index
        // 1.
        GridCfgInfo& shallow = CfgNextGridInfoList->emplace_back();
        CopyRowValues(shallow, *next);
    }
}

}  // namespace game
