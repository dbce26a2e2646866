#include "game/star/grid_cfg_info.h"

#include <charconv>
#include <string>

#include "framework/base/g_log.h"

namespace game {

namespace {

void CopyRowValues(GridCfgInfo& info, const GridCfgEntry& entry) {
    info.CfgId = entry.Id;
    info.CfgColorId = entry.Color;
    info.CfgHp = entry.Hp;
    info.CrushStarLvNum = entry.AddStarCnt;
    info.DiscolorGridId = entry.Discolor;
}

bool ParseId(const std::string& text, int& id) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, id);
    return ec == std::errc() && ptr == last;
}

}  // namespace

void GridCfgInfo::InitByCfgEntry(const GridCfgEntry& entry, const GridCfg& gCfg) {
    CopyRowValues(*this, entry);
    CfgNextGridInfoList.reset();
    if (entry.Next.empty()) return;
    CfgNextGridInfoList.emplace();
    CfgNextGridInfoList->reserve(entry.Next.size());
    for (const std::string& text : entry.Next) {
        int id = 0;
        const GridCfgEntry* next = ParseId(text, id) ? gCfg.GetEntryByKey(id) : nullptr;
        if (next == nullptr) {
            // A broken table: the form is left out rather than shown as a blank cell.
            fw::GLog::LogE("GridCfg Error " + text);
            continue;
        }
        GridCfgInfo& shallow = CfgNextGridInfoList->emplace_back();
        CopyRowValues(shallow, *next);
    }
}

}  // namespace game
