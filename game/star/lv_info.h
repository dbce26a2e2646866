#pragma once
// The level in play: a grid of cells indexed [row][column] (row 0 at the bottom), the bench of
// spare cells, and the monster. The level flow, the board and the monster share one LvInfo.
//
// The grid itself is not a record field: before writing, OnBeforeSerialize lays it out as
// _gridInfoList with its two counts, and OnAfterDeserialize rebuilds it from them.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "game/star/grid_info.h"
#include "game/star/monster_info.h"
#include "game/star/point.h"

namespace game {

struct LvInfo {
    int CfgId = 0;
    std::string CfgName;
    int CfgCostHeartNum = 0;
    // [row][column]; nullptr is an empty place. Empty while no grid has been made.
    std::vector<std::vector<GridInfoPtr>> GridInfoArray;
    game::MonsterInfo MonsterInfo;
    // None when nothing was left for the bench.
    std::optional<std::vector<GridInfo>> BenchGridInfoList;

    std::vector<GridInfo> _gridInfoList;
    int _rowCnt = 0;
    int _colCnt = 0;

    int RowCount() const { return static_cast<int>(GridInfoArray.size()); }
    int ColCount() const { return GridInfoArray.empty() ? 0 : static_cast<int>(GridInfoArray[0].size()); }
    // The cell at a place; nullptr for an empty place or one outside the grid.
    GridInfo* GetGrid(int row, int col) const;
    // Makes an empty grid of the given size.
    void CreateGrid(int rowCnt, int colCnt);

    // The place must hold a cell; false otherwise.
    bool CheckGridIsBomb(int row, int col) const;
    // True when no tap can crush anything: no bomb and no two same-coloured neighbours.
    bool CheckIsLock() const;
    void DoDiscolor(int row, int col, int newGridId);
    // row * 100 + column of every plain cell, rows from the bottom, each from the left.
    std::vector<int> GetMonsterTargetGridIdx() const;
    // Refills empty places from the bench; none when there is no bench or it is empty.
    std::optional<std::vector<Point>> DoFetchBench();
    // Puts every cell at a random place; gaps are left for the switch prop to close.
    void SwitchGrid();

    void OnBeforeSerialize();
    void OnAfterDeserialize();

    MT_RECORD(LvInfo, CfgId, CfgName, CfgCostHeartNum, MonsterInfo, _gridInfoList, _rowCnt, _colCnt,
              BenchGridInfoList);
};

}  // namespace game
