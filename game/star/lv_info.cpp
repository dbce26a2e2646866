/*
 * Keeps the board of the level in play and the operations that read or rearrange it. Places own
 * their cells through shared pointers and a null pointer is a gap, so each scan has to allow for
 * null. Cells enter from the bench or from a saved list, and moving one carries its GId along.
 * Saving flattens the rows into one list with a marker for each gap, and loading reverses that by
 * index arithmetic.
 */
#include "game/star/lv_info.h"

#include <cstdint>
#include <memory>

#include "engine/core/random.h"
#include "framework/base/g_log.h"
#include "framework/base/random_index_pool.h"
#include "game/cfg/cfg_mgr.h"
#include "game/star/star_grid_kind.h"

namespace game {

// The column is checked against the row's own length. The grid keeps ownership, so the pointer is
// good only while the cell lives.
GridInfo* LvInfo::GetGrid(int row, int col) const {
    if (row < 0 || row >= RowCount()) return nullptr;
    const auto& line = GridInfoArray[static_cast<size_t>(row)];
    if (col < 0 || col >= static_cast<int>(line.size())) return nullptr;
    return line[static_cast<size_t>(col)].get();
}

// Any earlier cells are dropped from the grid, and every new place starts as nullptr.
void LvInfo::CreateGrid(int rowCnt, int colCnt) {
    GridInfoArray.assign(static_cast<size_t>(rowCnt), std::vector<GridInfoPtr>(static_cast<size_t>(colCnt)));
}

bool LvInfo::CheckGridIsBomb(int row, int col) const {
    const GridInfo* grid = GetGrid(row, col);
    return grid != nullptr && StarGridKind::IsBomb(grid->CurBindCfgInfo.CfgId);
}

// Looks for a move in two passes, along the rows and then up the columns, and returns at the first
// bomb or matching pair. An empty grid counts as locked because neither pass finds anything.
bool LvInfo::CheckIsLock() const {
    const int rowCnt = RowCount();
    const int colCnt = ColCount();
    for (int r = 0; r < rowCnt; ++r) {
        // Here -1 means there is no left neighbour to compare with. Colours 3, 3 end the search,
        // while 3, gap, 3 do not, since the gap resets it.
        int prev = -1;
        for (int c = 0; c < colCnt; ++c) {
            const GridInfo* grid = GridInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)].get();
            if (grid == nullptr) {
                prev = -1;
                continue;
            }
            const int id = grid->CurBindCfgInfo.CfgId;
            if (StarGridKind::IsBomb(id)) return false;
            // An untappable cell also separates its neighbours, so equal colours on both sides of
            // it are no pair.
            if (StarGridKind::IsUntappable(id)) {
                prev = -1;
                continue;
            }
            const int color = grid->CurColor();
            if (prev != -1 && prev == color) return false;
            prev = color;
        }
    }
    for (int c = 0; c < colCnt; ++c) {
        int prev = -1;
        for (int r = 0; r < rowCnt; ++r) {
            const GridInfo* grid = GridInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)].get();
            // Cells fall down, so nothing stands above a gap or an untappable cell that counts.
            if (grid == nullptr) break;
            const int id = grid->CurBindCfgInfo.CfgId;
            if (StarGridKind::IsBomb(id)) return false;
            if (StarGridKind::IsUntappable(id)) break;
            const int color = grid->CurColor();
            if (prev != -1 && prev == color) return false;
            prev = color;
        }
    }
    return true;
}

// Changes the cell in place, so its GId and its position stay the same. When the cell or the new
// row is not found, an error is logged and nothing changes.
void LvInfo::DoDiscolor(int row, int col, int newGridId) {
    GridInfo* grid = GetGrid(row, col);
    if (grid == nullptr) {
        fw::GLog::LogE("Discolor Grid None");
        return;
    }
    CfgMgr* cfgMgr = CfgMgr::GetInstance();
    const GridCfg* gridCfg = cfgMgr != nullptr ? cfgMgr->GetCfg<GridCfg>() : nullptr;
    const GridCfgEntry* entry = gridCfg != nullptr ? gridCfg->GetEntryByKey(newGridId) : nullptr;
    if (entry == nullptr) {
        fw::GLog::LogE("GridCfg Error " + std::to_string(newGridId));
        return;
    }
    // Built from the row itself rather than from a shallow copy, so the new form has its own next
    // forms for later hits.
    GridCfgInfo form;
    form.InitByCfgEntry(*entry, *gridCfg);
    grid->OriCfgInfo = form;
    grid->CurBindCfgInfo = std::move(form);
    grid->CurHp = grid->CurBindCfgInfo.CfgHp;
    // With -1 the next hit that the cell survives starts at the first of the new form's next
    // forms.
    grid->CurNextIdx = -1;
}

// Row 3, column 7 gives 307. The code can be split again with / 100 and % 100 only while a row has
// at most 100 columns.
std::vector<int> LvInfo::GetMonsterTargetGridIdx() const {
    std::vector<int> result;
    const int rowCnt = RowCount();
    for (int r = 0; r < rowCnt; ++r) {
        const auto& line = GridInfoArray[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(line.size()); ++c) {
            const GridInfo* grid = line[static_cast<size_t>(c)].get();
            if (grid != nullptr && StarGridKind::IsPlain(grid->CurBindCfgInfo.CfgId))
                result.push_back(r * 100 + c);
        }
    }
    return result;
}

// Gaps are filled from the bottom row up, left to right, until the bench runs out. A bench with
// cells but a board without gaps gives an empty list, not none. The returned points carry only the
// place; their colour and config id are 0.
std::optional<std::vector<Point>> LvInfo::DoFetchBench() {
    if (!BenchGridInfoList.has_value() || BenchGridInfoList->empty()) return std::nullopt;
    std::vector<Point> filled;
    std::vector<GridInfo>& bench = *BenchGridInfoList;
    const int rowCnt = RowCount();
    for (int r = 0; r < rowCnt && !bench.empty(); ++r) {
        auto& line = GridInfoArray[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(line.size()) && !bench.empty(); ++c) {
            if (line[static_cast<size_t>(c)] != nullptr) continue;
            // The bench's last cell comes out only when it is the only one left.
            const int k = engine::Random::Range(0, static_cast<int>(bench.size()) - 1);
            line[static_cast<size_t>(c)] =
                std::make_shared<GridInfo>(std::move(bench[static_cast<size_t>(k)]));
            // The cell's contents have just been moved out, so the entry must go before the next
            // draw could pick it again.
            bench.erase(bench.begin() + k);
            filled.emplace_back(r, c, 0, 0);
        }
    }
    return filled;
}

// Takes all cells off the board first, then pairs a random cell with a random place until each
// cell is back. This relies on the pools not repeating an index: a repeated place would overwrite
// a cell already set down.
void LvInfo::SwitchGrid() {
    std::vector<GridInfoPtr> cells;
    const int rowCnt = RowCount();
    const int colCnt = ColCount();
    cells.reserve(static_cast<size_t>(rowCnt * colCnt));
    for (auto& line : GridInfoArray) {
        for (auto& place : line) {
            if (place != nullptr) cells.push_back(std::move(place));
            place = nullptr;
        }
    }
    fw::RandomIndexPool cellPool(static_cast<int>(cells.size()));
    fw::RandomIndexPool placePool(rowCnt * colCnt);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int q = placePool.GetRandomIndex();
        const int cellIdx = cellPool.GetRandomIndex();
        if (q < 0 || cellIdx < 0) break;
        // Row-major over the board's own width (ten on every board the maker makes).
        const int r = q / colCnt;
        const int c = q % colCnt;
        GridInfoPtr& place = GridInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)];
        place = std::move(cells[static_cast<size_t>(cellIdx)]);
    }
}

// Copies the cells, so the board stays playable after a save. Without a grid the saved fields are
// left as they are.
void LvInfo::OnBeforeSerialize() {
    if (GridInfoArray.empty()) return;
    _rowCnt = RowCount();
    _colCnt = ColCount();
    _gridInfoList.clear();
    _gridInfoList.reserve(static_cast<size_t>(_rowCnt * _colCnt));
    for (const auto& line : GridInfoArray) {
        for (const auto& place : line) {
            if (place != nullptr) {
                _gridInfoList.push_back(*place);
            } else {
                // A gap needs an entry of its own, because loading finds each place by its index
                // in the list.
                GridInfo empty;
                empty.GId = GridInfo::S_EmptyGId;
                _gridInfoList.push_back(std::move(empty));
            }
        }
    }
}

void LvInfo::OnAfterDeserialize() {
    if (_gridInfoList.empty() || _rowCnt <= 0 || _colCnt <= 0) return;
    // A saved grid lists every place once; anything else is a damaged file, not a size to allocate.
    if (static_cast<int64_t>(_rowCnt) * _colCnt != static_cast<int64_t>(_gridInfoList.size())) {
        fw::GLog::LogE("LvInfo Grid Data Error");
        _gridInfoList.clear();
        return;
    }
    CreateGrid(_rowCnt, _colCnt);
    const int total = _rowCnt * _colCnt;
    for (int i = 0; i < total; ++i) {
        // With ten columns, entry 23 goes to row 2, column 3. Marked entries leave their place
        // null.
        GridInfo& saved = _gridInfoList[static_cast<size_t>(i)];
        if (saved.GId == GridInfo::S_EmptyGId) continue;
        GridInfoArray[static_cast<size_t>(i / _colCnt)][static_cast<size_t>(i % _colCnt)] =
            std::make_shared<GridInfo>(std::move(saved));
    }
    _gridInfoList.clear();
}

}  // namespace game
