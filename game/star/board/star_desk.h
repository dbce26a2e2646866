#pragma once
// The board of the level in play. It mirrors the level's grid with one cell entity per occupied
// place, turns taps into places, selects what a tap crushes (a same-coloured group, or the
// blasts of a bomb and of every bomb they reach) and plays the whole turn out as nested
// routines: the hit, the energy flying to the monster, the new bomb, falls, columns closing to
// the left, refill from the bench, the monster's turn and the lock test. The props' board
// operations live here too. Taps are accepted only while CanTap: never during a routine that
// changes the grid.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "framework/schedule/cor_routine.h"
#include "game/star/board/star_grid.h"
#include "game/star/lv_info.h"
#include "game/star/one_crush_op_result.h"
#include "game/star/point.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

class StarGame;
class StarTapInput;

class StarDesk {
public:
    // One move of one cell entity: a fall in its column, or a shift of its column to the left.
    struct MoveInfo {
        int OldRowIdx = 0;
        int OldColIdx = 0;
        int NewRowIdx = 0;
        int NewColIdx = 0;
        bool IsDrop = false;
    };

    // Board geometry in the board anchor's space, in world units.
    static constexpr float S_CellWidth = 0.65f;
    static constexpr float S_CellHeight = 0.67f;
    static constexpr float S_HalfWidth = 3.25f;
    static constexpr float S_HalfHeight = 3.35f;
    // Blast ranges stop at these, whatever the board size.
    static constexpr int S_BlastMaxIdx = 9;
    static constexpr int S_MinCrushCnt = 2;
    // The routines of a level run under this tag, so leaving the level stops them.
    static constexpr const char* S_RoutineTag = "StarDesk";
    static constexpr const char* S_DeskLockKey = "DeskLock";

    bool CanTap = false;

    StarDesk();
    ~StarDesk();
    StarDesk(const StarDesk&) = delete;
    StarDesk& operator=(const StarDesk&) = delete;

    void Init(StarGame* game);
    void EnterLv(std::shared_ptr<LvInfo> lvInfo);
    fw::CorRoutine DoGenGrid();
    void QuitLv();
    void UnInit();

    void OnTapDesk(engine::Vector2 screenPos);
    std::optional<Point> GetTapPoint(engine::Vector2 screenPos, bool needPos) const;
    // The place under a point of the board anchor's space; none off the board.
    static std::optional<std::array<int, 2>> LocalToPlace(engine::Vector2 local, int rowCnt, int colCnt);
    static engine::Vector3 GetGridPos(int rowIdx, int colIdx);
    void DealTapPoint();

    // Selection: fills _willCrushPoints (and _willBombPointList for a bomb) for _curTapPoint.
    void SelectForTapPoint();
    // How many cells a tap at a place would hit now (bombs: the cells of their blasts), with
    // nothing changed; 0 for a place that cannot be tapped.
    int SelectionSize(int row, int col);
    void DoCheckSame(const Point& rootPoint);
    std::optional<Point> CheckPointColor(const Point& rootPoint, const std::string& direction) const;
    void FindWillCrushPoints();
    void DoBombSession(const Point& rootBomb);
    std::vector<Point> FindBombNode(const std::vector<Point>& rootRangePoints, const Point& rootBomb);
    std::vector<Point> GetSquareBombRangePoints(const Point& bomb) const;
    std::vector<Point> GetHorizontalBombRangePoints(const Point& bomb) const;
    std::vector<Point> GetVerticalBombRangePoints(const Point& bomb) const;
    std::vector<Point> GetCrossBombRangePoints(const Point& bomb) const;

    // The turn.
    fw::CorRoutine DealWillCrushPoints();
    fw::CorRoutine AllEffFinish();
    fw::CorRoutine OnGridCrushEnd();
    fw::CorRoutine DoAdjustGrid();
    fw::CorRoutine DoFillDesk();
    // Hits the selection once in the level's grid and asks the battle data for the result
    // (steps without animation; the turn calls it first).
    void HitWillCrushPoints();
    void DoNextEffect();
    void DoCrushEffect();
    void CheckNewGenGrid();
    void DoAdjustRow();
    void ExchangedUpExistGrid(int emptyRow, int col);
    void DoAdjustCol();
    bool IsColEmpty(int col) const;
    void MoveCol(int emptyCol);

    // Monster and props.
    void DoMonsterAttack(int rowIdx, int colIdx, int newCfgId);
    fw::CorRoutine DoHammer(int row, int col);
    fw::CorRoutine DoSwitch();
    void DoDiscolor(int rowIdx, int colIdx, int newCfgId);

    // Starts a routine of the board on the routine manager, under the board's tag.
    void StartRoutine(fw::CorRoutine routine);

    // What tests, tools and the HUD read.
    LvInfo* Lv() const { return _cachedLvInfo.get(); }
    StarGrid* EntityAt(int row, int col) const;
    const std::vector<Point>& WillCrushPoints() const { return _willCrushPoints; }
    const std::vector<Point>& WillBombPoints() const { return _willBombPointList; }
    const std::vector<MoveInfo>& WillMovePointInfos() const { return _willMovePointInfos; }
    const std::vector<Point>& NextColorPoints() const { return _nextColorPoints; }
    const std::vector<Point>& RealCrushPoints() const { return _realCrushPoints; }
    const std::optional<OneCrushOpResult>& CrushOpResult() const { return _oneCrushOpResult; }
    const std::optional<Point>& CurTapPoint() const { return _curTapPoint; }
    void SetCurTapPoint(std::optional<Point> p) { _curTapPoint = std::move(p); }
    bool IsTapBomb() const { return _isTapBomb; }
    int RowCnt() const { return _rowCnt; }
    int ColCnt() const { return _colCnt; }
    engine::Transform* DeskTf() const { return _deskTf; }
    // The world position of a place's centre.
    engine::Vector3 PlaceWorldPos(int row, int col) const;
    // Makes the board mirror the level at once, without falling in (restored levels, tests).
    void ShowGridAtOnce();
    // Takes the level without showing it: the board's logic runs, no cell has a graphic.
    void BindLv(std::shared_ptr<LvInfo> lvInfo);
    // A whole turn for _curTapPoint at once, without animation or waits: selection, hit, result,
    // new bomb, falls, column closing, refill. True when no move is left afterwards (tools,
    // benchmarks; the monster's turn is not played).
    bool PlayTurnLogic();

private:
    bool InBoard(int row, int col) const { return row >= 0 && row < _rowCnt && col >= 0 && col < _colCnt; }
    bool IsVisited(int row, int col) const { return _gridCheckFlagArray[Idx(row, col)] != 0; }
    void MarkVisited(int row, int col) { _gridCheckFlagArray[Idx(row, col)] = 1; }
    size_t Idx(int row, int col) const { return static_cast<size_t>(row * _colCnt + col); }
    StarGridPtr& EntitySlot(int row, int col) { return _gridEntityArray[Idx(row, col)]; }
    Point PointAt(int row, int col) const;
    void AppendRangePoint(std::vector<Point>& out, int row, int col) const;
    StarGridPtr MakeEntity(int row, int col, float bornTime, bool isAni);
    // Sizes the board's arrays to the level's grid, with no entities.
    void ResetArrays();
    void DestroyAllEntities();
    void MoveEntity(const MoveInfo& m, float delay);
    void SendDeskLockIfLocked();
    // The monster's hit of this turn has not landed yet.
    bool MonsterHitPending() const;
    // Guards callbacks of animations that may end after the board has left the level.
    std::weak_ptr<int> Life() const { return _life; }

    StarGame* _game = nullptr;
    std::shared_ptr<LvInfo> _cachedLvInfo;
    // [row * _colCnt + column]; nullptr where the place is empty.
    std::vector<StarGridPtr> _gridEntityArray;
    engine::Transform* _deskTf = nullptr;
    engine::Camera* _cachedCam = nullptr;
    StarTapInput* _cachedTapInputCom = nullptr;
    engine::Transform* _cachedMonsterPosTf = nullptr;
    int _rowCnt = 0;
    int _colCnt = 0;
    std::optional<Point> _curTapPoint;
    bool _isTapBomb = false;
    std::vector<int> _gridCheckFlagArray;
    std::vector<Point> _willCrushPoints;
    std::optional<OneCrushOpResult> _oneCrushOpResult;
    std::vector<Point> _nextColorPoints;
    std::vector<Point> _realCrushPoints;
    std::vector<Point> _willBombPointList;
    std::vector<MoveInfo> _willMovePointInfos;
    // The session of the monster's hit started by the turn, which waits for it to land.
    std::uint32_t _monsterHitSession = 0;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    // Bound without showing (BindLv): no entity is ever made.
    bool _logicOnly = false;
};

}  // namespace game
