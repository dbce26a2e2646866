#pragma once
// One form of a cell, taken from a GridCfg row. The forms a cell takes when hit hang below it
// as shallow copies: each carries its own row's values but never a next list of its own.

#include <optional>
#include <vector>

#include "engine/core/json_record.h"
#include "game/cfg/grid_cfg.h"

namespace game {

struct GridCfgInfo {
    int CfgId = 0;
    int CfgColorId = 0;
    int CfgHp = 0;
    // None when the row's Next is missing or empty.
    std::optional<std::vector<GridCfgInfo>> CfgNextGridInfoList;
    std::vector<int> DiscolorGridId;
    int CrushStarLvNum = 0;

    // Fills this form from a row; gCfg resolves the ids of the row's Next list.
    void InitByCfgEntry(const GridCfgEntry& entry, const GridCfg& gCfg);

    MT_RECORD(GridCfgInfo, CfgId, CfgColorId, CfgHp, CfgNextGridInfoList, DiscolorGridId, CrushStarLvNum);
};

}  // namespace game
