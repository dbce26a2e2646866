#pragma once
// One cell of a level: the form that drives its changes, the form it shows now, and its hit
// points. GId names the cell for the whole level, wherever it moves.

#include <memory>
#include <vector>

#include "engine/core/json_record.h"
#include "game/star/grid_cfg_info.h"

namespace game {

struct GridInfo {
    // Marks an empty place in the saved form of a grid.
    static constexpr int S_EmptyGId = -2222;

    GridCfgInfo OriCfgInfo;
    GridCfgInfo CurBindCfgInfo;
    int CurNextIdx = -1;
    int CurHp = 0;
    int GId = 0;

    int CurColor() const { return CurBindCfgInfo.CfgColorId; }
    const std::vector<int>& CurDiscolorIdArray() const { return CurBindCfgInfo.DiscolorGridId; }

    // The positions are accepted for the callers' sake and not used.
    void Init(const GridCfgInfo& cfgInfo, int xPos, int yPos);
    // One hit. True when the cell is destroyed; otherwise it may take its next form.
    bool IsWillCrush();

    MT_RECORD(GridInfo, OriCfgInfo, CurBindCfgInfo, CurNextIdx, CurHp, GId);
};

using GridInfoPtr = std::shared_ptr<GridInfo>;

}  // namespace game
