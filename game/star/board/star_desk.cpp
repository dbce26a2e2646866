#include "game/star/board/star_desk.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/schedule/cor_mgr.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_sound.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/star_grid_kind.h"

namespace game {

namespace {

// Moves of one settling; the board never holds more than this many cells moving at once.
constexpr size_t kMoveCapacity = 90;

}  // namespace

StarDesk::StarDesk() {
    _nextColorPoints.reserve(100);
    _realCrushPoints.reserve(100);
    _willBombPointList.reserve(16);
}

StarDesk::~StarDesk() { UnInit(); }

void StarDesk::Init(StarGame* game) {
    _game = game;
    if (game != nullptr) {
        _deskTf = game->DeskPosTf();
        _cachedCam = game->LevelCamera();
        _cachedTapInputCom = game->TapInputCom();
        _cachedMonsterPosTf = game->MonsterPosTf();
    }
    // The handler holds a plain pointer to this board, so UnInit has to remove it before the board
    // goes away.
    if (_cachedTapInputCom) _cachedTapInputCom->Handler = [this](engine::Vector2 p) { OnTapDesk(p); };
    _willCrushPoints.clear();
    _willCrushPoints.reserve(100);
    _willMovePointInfos.clear();
    _willMovePointInfos.reserve(kMoveCapacity);
    CanTap = false;
}

void StarDesk::StartRoutine(fw::CorRoutine routine) {
    if (fw::CorMgr* cor = fw::CorMgr::IsValidate() ? fw::CorMgr::GetInstance() : nullptr)
        cor->StartSessionWithTag(S_RoutineTag, std::move(routine));
}

void StarDesk::EnterLv(std::shared_ptr<LvInfo> lvInfo) {
    _cachedLvInfo = std::move(lvInfo);
    _logicOnly = false;
    // The level and the logic-only flag must be set before this, because the routine reads both.
    StartRoutine(DoGenGrid());
}

// Returns null for an empty place or a board bound without graphics. The place must lie inside the
// arrays sized by ResetArrays, since the slot is reached without a bounds check.
StarGridPtr StarDesk::MakeEntity(int row, int col, float bornTime, bool isAni) {
    GridInfo* info = _cachedLvInfo->GetGrid(row, col);
    if (info == nullptr || _logicOnly) return nullptr;
    auto entity = std::make_shared<StarGrid>();
    entity->Born(*info, _deskTf, GetGridPos(row, col), bornTime, isAni);
    entity->SetAssetSortingOrder(row);
    EntitySlot(row, col) = entity;
    return entity;
}

fw::CorRoutine StarDesk::DoGenGrid() {
    CanTap = false;
    if (!_cachedLvInfo) co_return;
    ResetArrays();
    float wait = 0;
    for (int c = 0; c < _colCnt; ++c) {
        // Each column starts on its own, so the cells rain in rather than drop as a sheet.
        const float s = engine::Random::Range(0.1f, 0.5f);
        for (int r = 0; r < _rowCnt; ++r) {
            // Cells of a column follow each other by a tenth of a second: with a start of 0.3, row
            // 4 is born at 0.7 s. Only cells really made count towards the wait.
            const float bornTime = s + static_cast<float>(r) * 0.1f;
            if (MakeEntity(r, c, bornTime, true)) wait = std::max(wait, bornTime);
        }
    }
    // Taps stay shut until the latest born time has passed.
    co_await fw::WaitForSeconds{wait};
    if (_cachedTapInputCom) _cachedTapInputCom->Open();
    CanTap = true;
}

void StarDesk::ShowGridAtOnce() {
    if (!_cachedLvInfo) return;
    _logicOnly = false;
    ResetArrays();
    for (int r = 0; r < _rowCnt; ++r)
        for (int c = 0; c < _colCnt; ++c) MakeEntity(r, c, 0, false);
    if (_cachedTapInputCom) _cachedTapInputCom->Open();
    CanTap = true;
}

void StarDesk::ResetArrays() {
    // Has to come before the assign below, which would drop the old entities without calling
    // Destroy on them.
    DestroyAllEntities();
    _rowCnt = _cachedLvInfo ? _cachedLvInfo->RowCount() : 0;
    _colCnt = _cachedLvInfo ? _cachedLvInfo->ColCount() : 0;
    _willCrushPoints.clear();
    _gridCheckFlagArray.assign(static_cast<size_t>(_rowCnt * _colCnt), 0);
    _gridEntityArray.assign(static_cast<size_t>(_rowCnt * _colCnt), nullptr);
}

void StarDesk::BindLv(std::shared_ptr<LvInfo> lvInfo) {
    _cachedLvInfo = std::move(lvInfo);
    _logicOnly = true;
    ResetArrays();
    CanTap = _cachedLvInfo != nullptr;
}

void StarDesk::DestroyAllEntities() {
    for (StarGridPtr& entity : _gridEntityArray) {
        if (entity) entity->Destroy();
        entity.reset();
    }
    _gridEntityArray.clear();
}

void StarDesk::QuitLv() {
    if (fw::CorMgr::IsValidate()) fw::CorMgr::GetInstance()->StopAllSessionWithTag(S_RoutineTag);
    // Animations still running find the board gone.
    _life = std::make_shared<int>(0);
    DestroyAllEntities();
    _cachedLvInfo.reset();
    _gridCheckFlagArray.clear();
    _willCrushPoints.clear();
    _oneCrushOpResult.reset();
    _monsterHitSession = 0;
    if (_cachedTapInputCom) _cachedTapInputCom->Close();
    CanTap = false;
}

// The destructor calls this as well, so a second run must do no harm: by then the tap input is
// null and the lists are empty.
void StarDesk::UnInit() {
    if (fw::CorMgr::IsValidate()) fw::CorMgr::GetInstance()->StopAllSessionWithTag(S_RoutineTag);
    // Replacing the token expires the weak pointers given out by Life(), which lets a late
    // animation callback tell that its level is over.
    _life = std::make_shared<int>(0);
    _curTapPoint.reset();
    _deskTf = nullptr;
    _willMovePointInfos.clear();
    _willCrushPoints.clear();
    DestroyAllEntities();
    if (_cachedTapInputCom) _cachedTapInputCom->Handler = nullptr;
    _cachedTapInputCom = nullptr;
    _game = nullptr;
}

// Gives the centre of a cell, with the anchor in the middle of a full 10 by 10 board. Rows grow
// upwards and columns to the right: row 0, column 0 lies at (-2.925, -3.015).
engine::Vector3 StarDesk::GetGridPos(int rowIdx, int colIdx) {
    return {static_cast<float>(colIdx) * S_CellWidth + S_CellWidth / 2 - S_HalfWidth,
            static_cast<float>(rowIdx) * S_CellHeight + S_CellHeight / 2 - S_HalfHeight, 0};
}

engine::Vector3 StarDesk::PlaceWorldPos(int row, int col) const {
    return _deskTf ? _deskTf->TransformPoint(GetGridPos(row, col)) : GetGridPos(row, col);
}

// The reverse of GetGridPos. The point (1.0, -1.0) gives column floor(4.25 / 0.65) = 6 and row
// floor(2.35 / 0.67) = 3.
std::optional<std::array<int, 2>> StarDesk::LocalToPlace(engine::Vector2 local, int rowCnt, int colCnt) {
    const float x = local.x, y = local.y;
    if (y > S_HalfHeight || y < -S_HalfHeight || x < -S_HalfWidth || x > S_HalfWidth) return std::nullopt;
    const int col = static_cast<int>(std::floor((x + S_HalfWidth) / S_CellWidth));
    const int row = static_cast<int>(std::floor((y + S_HalfHeight) / S_CellHeight));
    // Still needed after the edge test: a point on the far right or top edge falls one past the
    // last cell, and a smaller board fills only part of the area.
    if (col < 0 || row < 0 || col >= colCnt || row >= rowCnt) return std::nullopt;
    return std::array<int, 2>{row, col};
}

std::optional<Point> StarDesk::GetTapPoint(engine::Vector2 screenPos, bool needPos) const {
    if (!_cachedLvInfo || _cachedCam == nullptr || _deskTf == nullptr) return std::nullopt;
    const engine::Vector3 world = _cachedCam->ScreenToWorldPoint({screenPos.x, screenPos.y, 0});
    const engine::Vector3 local = _deskTf->InverseTransformPoint(world);
    const auto place = LocalToPlace(local.ToVector2(), _rowCnt, _colCnt);
    if (!place) return std::nullopt;
    const auto [row, col] = *place;
    const GridInfo* info = _cachedLvInfo->GetGrid(row, col);
    if (info == nullptr || StarGridKind::IsUntappable(info->CurBindCfgInfo.CfgId)) return std::nullopt;
    Point p = PointAt(row, col);
    if (needPos) {
        if (StarGrid* entity = EntityAt(row, col)) p.Position = entity->GetPosition();
    }
    return p;
}

void StarDesk::OnTapDesk(engine::Vector2 screenPos) {
    if (!CanTap) return;
    // A tap off the board or on an untappable cell clears the current point, and DealTapPoint then
    // does nothing.
    _curTapPoint = GetTapPoint(screenPos, false);
    DealTapPoint();
}

StarGrid* StarDesk::EntityAt(int row, int col) const {
    // QuitLv empties the array but leaves the row and column counts, so the bounds test alone
    // would not be enough.
    if (!InBoard(row, col) || _gridEntityArray.empty()) return nullptr;
    return _gridEntityArray[Idx(row, col)].get();
}

Point StarDesk::PointAt(int row, int col) const {
    const GridInfo* info = _cachedLvInfo->GetGrid(row, col);
    return info ? Point(row, col, info->CurColor(), info->CurBindCfgInfo.CfgId) : Point(row, col, 0, 0);
}

// Needs a level and a current tap point on an occupied place; DealTapPoint and SelectionSize check
// this before calling.
void StarDesk::SelectForTapPoint() {
    _willCrushPoints.clear();
    _willBombPointList.clear();
    // Flags left from the last selection would make its cells look already visited and cut this
    // one short.
    std::fill(_gridCheckFlagArray.begin(), _gridCheckFlagArray.end(), 0);
    const Point& tap = *_curTapPoint;
    if (_cachedLvInfo->CheckGridIsBomb(tap.RowIdx, tap.ColIdx)) {
        _isTapBomb = true;
        const GridInfo* bomb = _cachedLvInfo->GetGrid(tap.RowIdx, tap.ColIdx);
        DoBombSession(Point(tap.RowIdx, tap.ColIdx, 0, bomb->CurBindCfgInfo.CfgId));
    } else {
        _isTapBomb = false;
        FindWillCrushPoints();
    }
}

// Runs a real selection on a temporary tap point, then puts back the tap point and the bomb flag.
// The two selection lists end up empty rather than restored, so an earlier selection cannot be
// used after this call.
int StarDesk::SelectionSize(int row, int col) {
    if (!_cachedLvInfo || !InBoard(row, col)) return 0;
    const GridInfo* info = _cachedLvInfo->GetGrid(row, col);
    if (info == nullptr || StarGridKind::IsUntappable(info->CurBindCfgInfo.CfgId)) return 0;
    const std::optional<Point> keepTap = _curTapPoint;
    const bool keepBomb = _isTapBomb;
    _curTapPoint = PointAt(row, col);
    SelectForTapPoint();
    const bool bomb = !_willBombPointList.empty();
    // A bomb goes off whatever it reaches; count it so a lone bomb still beats nothing.
    const int size = static_cast<int>(_willCrushPoints.size() + (bomb ? _willBombPointList.size() : 0));
    _curTapPoint = keepTap;
    _isTapBomb = keepBomb;
    _willCrushPoints.clear();
    _willBombPointList.clear();
    // A single coloured cell gives 0 and a group of three gives 3, while a bomb with nothing
    // around it still gives 1.
    return bomb || size >= S_MinCrushCnt ? size : 0;
}

void StarDesk::DealTapPoint() {
    if (!_curTapPoint || !_cachedLvInfo) return;
    // The tap script and the props may name a place the board no longer holds.
    if (!InBoard(_curTapPoint->RowIdx, _curTapPoint->ColIdx) ||
        _cachedLvInfo->GetGrid(_curTapPoint->RowIdx, _curTapPoint->ColIdx) == nullptr)
        return;
    SelectForTapPoint();
    // One sound for the whole chain, chosen by the tapped bomb, which is first in the list.
    if (!_willBombPointList.empty()) StarSound::Play(StarSound::BombOf(_willBombPointList.front().GridCfgId));
    for (const Point& bomb : _willBombPointList) {
        // Read before the cell is emptied below, because the effect's name is built from it.
        const int formId = _cachedLvInfo->GetGrid(bomb.RowIdx, bomb.ColIdx)->CurBindCfgInfo.CfgId;
        _cachedLvInfo->GridInfoArray[static_cast<size_t>(bomb.RowIdx)][static_cast<size_t>(bomb.ColIdx)]
            .reset();
        StarGridPtr& slot = EntitySlot(bomb.RowIdx, bomb.ColIdx);
        // A board bound without graphics has no entity here; the bomb has already left the grid,
        // so only the effects are skipped.
        if (!slot) continue;
        if (_game && _game->Ef())
            _game->Ef()->PlayBombEf("Effect/Ef_Bomb_" + std::to_string(formId), 0.8f, slot->GetPosition(), 0);
        // This copy keeps the entity alive if the slot is emptied while DoBombCrush is still
        // running.
        StarGridPtr entity = slot;
        entity->DoBombCrush([&slot] { slot.reset(); });
    }
    // The bombs are out of the grid by now, but the other selected cells are still in it when the
    // routine is started.
    StartRoutine(DealWillCrushPoints());
}

void StarDesk::FindWillCrushPoints() { DoCheckSame(*_curTapPoint); }

void StarDesk::DoCheckSame(const Point& rootPoint) {
    // Depth first over up, down and left; the walk to the right goes on in this frame.
    Point root = rootPoint;
    while (true) {
        // A neighbour found free may be reached by an earlier branch before its turn comes. In a 2
        // by 2 block of one colour started at the lower left, the upward branch gets round to the
        // lower right cell first, and without this test that cell would be listed twice.
        if (IsVisited(root.RowIdx, root.ColIdx)) return;
        MarkVisited(root.RowIdx, root.ColIdx);
        _willCrushPoints.push_back(root);
        const auto up = CheckPointColor(root, "Up");
        const auto down = CheckPointColor(root, "Down");
        const auto left = CheckPointColor(root, "Left");
        const auto right = CheckPointColor(root, "Right");
        if (up) DoCheckSame(*up);
        if (down) DoCheckSame(*down);
        if (left) DoCheckSame(*left);
        if (!right) return;
        root = *right;
    }
}

// Gives the neighbour only when it is occupied, not yet visited and of the root's colour.
// Diagonals have no direction name, so they never join a group.
std::optional<Point> StarDesk::CheckPointColor(const Point& rootPoint, const std::string& direction) const {
    int row = rootPoint.RowIdx, col = rootPoint.ColIdx;
    if (direction == "Up") {
        ++row;
    } else if (direction == "Down") {
        --row;
    } else if (direction == "Left") {
        --col;
    } else if (direction == "Right") {
        ++col;
    } else {
        return std::nullopt;
    }
    // The bounds test must come first, because the visited test indexes the flag array directly.
    if (!InBoard(row, col) || IsVisited(row, col)) return std::nullopt;
    const GridInfo* info = _cachedLvInfo->GetGrid(row, col);
    if (info == nullptr || info->CurColor() != rootPoint.ColorId) return std::nullopt;
    return Point(row, col, info->CurColor(), info->CurBindCfgInfo.CfgId);
}

// Follows a chain of bombs depth first. Marking each bomb before looking at its range ends the
// recursion when two bombs reach each other.
void StarDesk::DoBombSession(const Point& rootBomb) {
    if (IsVisited(rootBomb.RowIdx, rootBomb.ColIdx)) return;
    MarkVisited(rootBomb.RowIdx, rootBomb.ColIdx);
    const GridInfo* cell = _cachedLvInfo->GetGrid(rootBomb.RowIdx, rootBomb.ColIdx);
    const int formId = cell ? cell->CurBindCfgInfo.CfgId : rootBomb.GridCfgId;
    _willBombPointList.emplace_back(rootBomb.RowIdx, rootBomb.ColIdx, 0, formId);
    std::vector<Point> range;
    switch (formId) {
        case StarGridKind::S_SquareBombId:
            range = GetSquareBombRangePoints(rootBomb);
            break;
        case StarGridKind::S_HorizontalBombId:
            range = GetHorizontalBombRangePoints(rootBomb);
            break;
        case StarGridKind::S_VerticalBombId:
            range = GetVerticalBombRangePoints(rootBomb);
            break;
        case StarGridKind::S_CrossBombId:
            range = GetCrossBombRangePoints(rootBomb);
            break;
        // A kind without a blast pattern stays in the bomb list but reaches nothing.
        default:
            break;
    }
    if (range.empty()) return;
    for (const Point& bomb : FindBombNode(range, rootBomb)) DoBombSession(bomb);
}

// Splits a blast: bombs are returned for the caller to set off, and other cells join the crush
// list. The bomb's own place lies in its range, so it comes back too and is dropped by the visited
// test in DoBombSession.
std::vector<Point> StarDesk::FindBombNode(const std::vector<Point>& rootRangePoints, const Point& rootBomb) {
    (void)rootBomb;
    std::vector<Point> found;
    for (const Point& p : rootRangePoints) {
        if (_cachedLvInfo->CheckGridIsBomb(p.RowIdx, p.ColIdx)) {
            found.emplace_back(p.RowIdx, p.ColIdx, 0, p.GridCfgId);
            continue;
        }
        // Bomb chains mark only bombs as visited, so ordinary cells need their own duplicate test
        // where blasts overlap.
        const bool already =
            std::any_of(_willCrushPoints.begin(), _willCrushPoints.end(),
                        [&](const Point& q) { return q.RowIdx == p.RowIdx && q.ColIdx == p.ColIdx; });
        if (!already) _willCrushPoints.push_back(p);
    }
    return found;
}

void StarDesk::AppendRangePoint(std::vector<Point>& out, int row, int col) const {
    // Only emptiness is tested, so a blast also takes in cells that cannot be tapped.
    if (!InBoard(row, col) || _cachedLvInfo->GetGrid(row, col) == nullptr) return;
    out.push_back(PointAt(row, col));
}

// The range is clipped at the edges: a bomb at row 0, column 4 covers rows 0 to 1 and columns 3 to
// 5, six places at most with its own.
std::vector<Point> StarDesk::GetSquareBombRangePoints(const Point& bomb) const {
    std::vector<Point> out;
    for (int r = std::max(0, bomb.RowIdx - 1); r <= std::min(bomb.RowIdx + 1, S_BlastMaxIdx); ++r)
        for (int c = std::max(0, bomb.ColIdx - 1); c <= std::min(bomb.ColIdx + 1, S_BlastMaxIdx); ++c)
            AppendRangePoint(out, r, c);
    return out;
}

std::vector<Point> StarDesk::GetHorizontalBombRangePoints(const Point& bomb) const {
    std::vector<Point> out;
    // Runs to the fixed limit whatever the board's width; AppendRangePoint drops the places beyond
    // a narrower board.
    for (int c = 0; c <= S_BlastMaxIdx; ++c) AppendRangePoint(out, bomb.RowIdx, c);
    return out;
}

std::vector<Point> StarDesk::GetVerticalBombRangePoints(const Point& bomb) const {
    std::vector<Point> out;
    for (int r = 0; r <= S_BlastMaxIdx; ++r) AppendRangePoint(out, r, bomb.ColIdx);
    return out;
}

std::vector<Point> StarDesk::GetCrossBombRangePoints(const Point& bomb) const {
    std::vector<Point> out = GetVerticalBombRangePoints(bomb);
    // The bomb's own place is in both lines and so appears twice, which the visited test in
    // DoBombSession absorbs.
    for (const Point& p : GetHorizontalBombRangePoints(bomb)) out.push_back(p);
    return out;
}

}  // namespace game
