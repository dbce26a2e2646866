#include "game/star/grid_info.h"

#include <limits>

#include "engine/core/random.h"
#include "framework/base/g_log.h"
#include "game/cfg/cfg_mgr.h"
#include "game/star/star_grid_kind.h"

namespace game {

void GridInfo::Init(const GridCfgInfo& cfgInfo, int /*xPos*/, int /*yPos*/) {
    OriCfgInfo = cfgInfo;
    CurBindCfgInfo = cfgInfo;
    CurNextIdx = -1;
    CurHp = cfgInfo.CfgHp;
}

bool GridInfo::IsWillCrush() {
    // A cell read back from a damaged snapshot may carry any numbers: neither count wraps, and
    // an index below the first form counts as a fresh cell's.
    if (CurHp > std::numeric_limits<int>::min()) CurHp -= 1;
    if (CurHp <= 0) return true;
    if (CurNextIdx < -1) CurNextIdx = -1;
    if (CurNextIdx < std::numeric_limits<int>::max()) CurNextIdx += 1;
    if (!OriCfgInfo.CfgNextGridInfoList.has_value()) return false;
    const std::vector<GridCfgInfo>& nextList = *OriCfgInfo.CfgNextGridInfoList;
    const int count = static_cast<int>(nextList.size());
    if (CurNextIdx >= count) return false;

    if (StarGridKind::IsRandomForm(OriCfgInfo.CfgId)) {
        // Every next form is possible here, the last one included.
        const int j = engine::Random::Range(0, count);
        const int nextId = nextList[static_cast<size_t>(j)].CfgId;
        CfgMgr* cfgMgr = CfgMgr::GetInstance();
        const GridCfg* gridCfg = cfgMgr != nullptr ? cfgMgr->GetCfg<GridCfg>() : nullptr;
        const GridCfgEntry* row = gridCfg != nullptr ? gridCfg->GetEntryByKey(nextId) : nullptr;
        if (row == nullptr) {
            fw::GLog::LogE("GridCfg Error " + std::to_string(nextId));
            return false;
        }
        GridCfgInfo full;
        full.InitByCfgEntry(*row, *gridCfg);
        OriCfgInfo = full;
        CurBindCfgInfo = std::move(full);
        CurNextIdx = -1;
        return false;
    }
    CurBindCfgInfo = nextList[static_cast<size_t>(CurNextIdx)];
    return false;
}

}  // namespace game
