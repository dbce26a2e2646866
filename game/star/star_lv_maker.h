#pragma once
// Makes a fresh level from the tables: a pool of cell ids drawn into the 10 x 10 grid, what
// is left of the pool on the bench, and the level's monster. Configuration errors are logged
// and answered with no level.

#include <memory>
#include <unordered_map>
#include <vector>

#include "game/cfg/grid_cfg.h"
#include "game/cfg/level_cfg.h"
#include "game/cfg/monster_cfg.h"
#include "game/cfg/monster_skill_cfg.h"
#include "game/star/grid_info.h"
#include "game/star/lv_info.h"
#include "game/star/star_lv_buffer_type.h"

namespace game {

class StarLvMaker {
public:
    static constexpr int S_RowCnt = 10;
    static constexpr int S_ColCnt = 10;
    static constexpr int S_FirstDynGId = 8000;
    // Far beyond any level's pool (the game's levels hold 110 to 150 entries).
    static constexpr int S_MaxPoolCnt = 10000;

    // Takes the four tables from the config store.
    void Init();
    void UnInit();

    // A new, independent level; nullptr on a configuration error.
    std::shared_ptr<LvInfo> MakeLvInfo(int lvCfgId, StarLvBufferType buffer);
    // A cell made during play (generated bombs, ...); nullptr for an unknown grid id.
    GridInfoPtr MakeNewGridInfo(int gridCfgId);

    void FillLvInfoGridA(LvInfo& newLvInfo, int lvCfgId);
    void FillBenchGrids(LvInfo& newLvInfo);
    void FillLvInfoOther(LvInfo& newLvInfo, int lvCfgId);
    void FillMonsterInfo(MonsterInfo& monsterInfo, int lvCfgId);

private:
    // A cell of the given form; false when the grid id has no row.
    bool InitGridFromCfg(GridInfo& grid, int gridCfgId);

    const LevelCfg* _cachedLvCfg = nullptr;
    const GridCfg* _cachedGridCfg = nullptr;
    const MonsterCfg* _cachedMosnterCfg = nullptr;
    const MonsterSkillCfg* _cachedMosnterSkillCfg = nullptr;
    std::vector<int> _gridCfgIdPool;
    // Forms already built from their rows, by grid id; the tables do not change after Init.
    std::unordered_map<int, GridCfgInfo> _formCache;
    int _dynGenGridGId = S_FirstDynGId;
    int _gidIndex = 0;
};

}  // namespace game
