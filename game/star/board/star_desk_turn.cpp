// The turn after a tap: the hit, its result, the animations, settling, refill, the monster's
// turn and the lock test. Later steps wait for earlier animations by fixed delays.

#include <algorithm>
#include <utility>

#include "audio/audio_res.h"
#include "framework/base/g_log.h"
#include "framework/schedule/cor_mgr.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_monster.h"
#include "game/star/board/star_sound.h"
#include "game/star/star_data.h"

namespace game {

// Splits the selection in two: cells that go now are cleared from the grid and listed in
// _realCrushPoints, while those that stay go to _nextColorPoints for a new skin. Entities are not
// touched here; DoCrushEffect or PlayTurnLogic removes them afterwards.
void StarDesk::HitWillCrushPoints() {
    _realCrushPoints.clear();
    _nextColorPoints.clear();
    // Colours in the order they first appear in the selection.
    std::vector<std::pair<int, int>> colorCnt;
    StarData* data = StarData::IsValidate() ? StarData::GetInstance() : nullptr;
    for (Point& p : _willCrushPoints) {
        auto it = std::find_if(colorCnt.begin(), colorCnt.end(),
                               [&](const auto& e) { return e.first == p.ColorId; });
        // The count covers every selected point, even one that stays or has no cell. Colours 2, 3,
        // 2 give (2, 2), (3, 1).
        if (it == colorCnt.end()) {
            colorCnt.emplace_back(p.ColorId, 1);
        } else {
            ++it->second;
        }
        GridInfo* cell = _cachedLvInfo->GetGrid(p.RowIdx, p.ColIdx);
        if (cell == nullptr) continue;
        const int starLv = cell->CurBindCfgInfo.CrushStarLvNum;
        if (cell->IsWillCrush()) {
            if (starLv > 0) {
                if (data) data->TriggerStatGotStarLv(starLv);
                // p refers to the entry in the selection, so the flag must be set before the copy
                // below, or DoCrushEffect would not see it.
                p.CrushGotStarLvFlag = true;
            }
            _realCrushPoints.push_back(p);
            _cachedLvInfo->GridInfoArray[static_cast<size_t>(p.RowIdx)][static_cast<size_t>(p.ColIdx)]
                .reset();
            if (_curTapPoint && _curTapPoint->RowIdx == p.RowIdx && _curTapPoint->ColIdx == p.ColIdx)
                _curTapPoint->WillRealCrush = true;
        } else {
            _nextColorPoints.push_back(p);
        }
    }
    if (data) {
        _oneCrushOpResult =
            data->TriggerStatCrush(colorCnt, static_cast<int>(_willCrushPoints.size()), _isTapBomb);
    } else {
        // An empty result still differs from none: AllEffFinish takes a missing result to mean
        // that nothing was hit and skips the monster's skill.
        _oneCrushOpResult = OneCrushOpResult{};
    }
}

fw::CorRoutine StarDesk::DealWillCrushPoints() {
    CanTap = false;
    if (_willCrushPoints.size() >= static_cast<size_t>(S_MinCrushCnt)) {
        HitWillCrushPoints();
        if (!_isTapBomb && _curTapPoint) StarSound::Play(audio::AudioRes::CrushOf(_curTapPoint->ColorId));
        DoNextEffect();
        DoCrushEffect();
        if (_game) _game->ShowPraise(static_cast<int>(_willCrushPoints.size()));
    }
    co_await AllEffFinish();
    // The level is decided on the monster's state: a hit still flying lands first, so a
    // killing crush that settles quickly is not read as a miss.
    while (MonsterHitPending()) co_await fw::WaitForFrames{1};
    _oneCrushOpResult.reset();
    SendDeskLockIfLocked();
    CanTap = true;
}

bool StarDesk::MonsterHitPending() const {
    return _monsterHitSession != 0 && fw::CorMgr::IsValidate() &&
           fw::CorMgr::GetInstance()->IsSessionAlive(_monsterHitSession);
}

void StarDesk::SendDeskLockIfLocked() {
    if (_cachedLvInfo && _cachedLvInfo->CheckIsLock() && _game) _game->DealInnerEvent(S_DeskLockKey);
}

// Plays the same turn at once, without sounds, effects or waits, and returns whether the board is
// locked. Without a level it returns true; with a tap off the board or on an empty cell it changes
// nothing and just reports the lock.
bool StarDesk::PlayTurnLogic() {
    if (!_curTapPoint || !_cachedLvInfo || !InBoard(_curTapPoint->RowIdx, _curTapPoint->ColIdx) ||
        _cachedLvInfo->GetGrid(_curTapPoint->RowIdx, _curTapPoint->ColIdx) == nullptr)
        return _cachedLvInfo == nullptr || _cachedLvInfo->CheckIsLock();
    SelectForTapPoint();
    auto& grid = _cachedLvInfo->GridInfoArray;
    for (const Point& bomb : _willBombPointList) {
        grid[static_cast<size_t>(bomb.RowIdx)][static_cast<size_t>(bomb.ColIdx)].reset();
        EntitySlot(bomb.RowIdx, bomb.ColIdx).reset();
    }
    if (_willCrushPoints.size() >= static_cast<size_t>(S_MinCrushCnt)) {
        HitWillCrushPoints();
        for (const Point& p : _realCrushPoints) EntitySlot(p.RowIdx, p.ColIdx).reset();
        // A new bomb goes in before settling, so it falls and shifts with the other cells.
        CheckNewGenGrid();
    }
    DoAdjustRow();
    DoAdjustCol();
    // The moves must be replayed in the order they were recorded, since one entity can move twice.
    // A drop from (2, 1) to (0, 1) may be followed by a shift from (0, 1) to (0, 0), which starts
    // where the first one ended.
    for (const MoveInfo& m : _willMovePointInfos)
        EntitySlot(m.NewRowIdx, m.NewColIdx) = std::exchange(EntitySlot(m.OldRowIdx, m.OldColIdx), nullptr);
    _willMovePointInfos.clear();
    _cachedLvInfo->DoFetchBench();
    _oneCrushOpResult.reset();
    return _cachedLvInfo->CheckIsLock();
}

// Gives the cells that survived the hit their current skin, read from the grid rather than from
// the point. A point that has lost its entity or its cell is passed over.
void StarDesk::DoNextEffect() {
    for (const Point& p : _nextColorPoints) {
        StarGrid* entity = EntityAt(p.RowIdx, p.ColIdx);
        const GridInfo* cell = _cachedLvInfo->GetGrid(p.RowIdx, p.ColIdx);
        if (entity == nullptr || cell == nullptr) continue;
        if (_game && _game->Ef())
            _game->Ef()->PlayGridEf("Effect/Ef_Miss_Hp", 0.8f, entity->GetPosition(), 0);
        entity->DoChangeSkin(*cell, [] {});
        entity->SetAssetSortingOrder(p.RowIdx);
    }
}

// Takes each crushed entity out of its slot and starts its animation without waiting, so the slots
// are free when the new bomb and the falling cells arrive.
void StarDesk::DoCrushEffect() {
    for (size_t i = 0; i < _realCrushPoints.size(); ++i) {
        // This is a copy because the callback below erases entries from the same list, which would
        // shift what a reference points to.
        const Point p = _realCrushPoints[i];
        StarGridPtr entity = std::exchange(EntitySlot(p.RowIdx, p.ColIdx), nullptr);
        if (!entity) continue;
        if (_game == nullptr) {
            entity->Destroy();
            continue;
        }
        std::weak_ptr<int> life = Life();
        if (p.CrushGotStarLvFlag) {
            entity->DoFlyStarLv(*_game, p.GridCfgId, [this, life] {
                if (!life.expired()) _game->ShowStarLv();
            });
        }
        entity->DoCrush(*_game, p.ColorId, _isTapBomb, _cachedMonsterPosTf, [this, life, p] {
            if (life.expired()) return;
            // Each finished crush removes its own point, found by row and column because indices
            // shift as others finish. Points without an entity stay until the next hit clears the
            // list.
            auto it = std::find_if(_realCrushPoints.begin(), _realCrushPoints.end(), [&](const Point& q) {
                return q.RowIdx == p.RowIdx && q.ColIdx == p.ColIdx;
            });
            if (it != _realCrushPoints.end()) _realCrushPoints.erase(it);
        });
    }
}

fw::CorRoutine StarDesk::AllEffFinish() {
    co_await fw::WaitForFrames{1};
    StarMonster* monster = _game ? _game->Monster() : nullptr;
    int hurt = 0;
    if (_oneCrushOpResult && _oneCrushOpResult->HurtMonsterHpValue > 0 && monster && !monster->IsDied) {
        hurt = _oneCrushOpResult->HurtMonsterHpValue;
        if (fw::CorMgr::IsValidate())
            _monsterHitSession =
                fw::CorMgr::GetInstance()->StartSessionWithTag(S_RoutineTag, monster->OnAttacked(hurt));
    }
    co_await OnGridCrushEnd();
    if (!_oneCrushOpResult || _cachedLvInfo->MonsterInfo.CurHp <= 0) co_return;
    // A hit still on its way that kills: the monster is done, though its points have not dropped.
    if (MonsterHitPending() && _cachedLvInfo->MonsterInfo.CurHp <= hurt) co_return;
    if (monster) co_await monster->DoSkill();
}

// The order matters: the bomb takes its slot before anything falls into it, and the bench fills
// only the places still empty after settling.
fw::CorRoutine StarDesk::OnGridCrushEnd() {
    CheckNewGenGrid();
    co_await DoAdjustGrid();
    co_await DoFillDesk();
}

void StarDesk::CheckNewGenGrid() {
    if (!_oneCrushOpResult || !_oneCrushOpResult->GenedBombGridInfo || !_curTapPoint) return;
    const GridInfoPtr& gen = _oneCrushOpResult->GenedBombGridInfo;
    int r = _curTapPoint->RowIdx, c = _curTapPoint->ColIdx;
    // The tapped cell survived its hit (it had hit points left): the bomb goes beside it, which
    // is ordinary play. Only a survivor boxed in on all four sides is lost under the bomb.
    if (EntityAt(r, c) != nullptr) {
        const int places[4][2] = {{std::min(r + 1, _rowCnt - 1), c},
                                  {r, std::max(c - 1, 0)},
                                  {std::max(r - 1, 0), c},
                                  {r, std::min(c + 1, _colCnt - 1)}};
        bool beside = false;
        for (const auto& place : places) {
            if (_cachedLvInfo->GetGrid(place[0], place[1]) == nullptr) {
                r = place[0];
                c = place[1];
                beside = true;
                break;
            }
        }
        if (!beside) fw::GLog::LogE("生成新格子 But 位置不空");
    }
    _cachedLvInfo->GridInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)] = gen;
    if (StarGrid* entity = EntityAt(r, c)) {
        entity->GId = gen->GId;
        // Drawn by its row from the start: the bomb may fall before its form change has ended.
        entity->DoChangeSkin(*gen, nullptr);
        entity->SetAssetSortingOrder(r);
    } else {
        MakeEntity(r, c, 0, false);
    }
    if (StarData::IsValidate()) StarData::GetInstance()->RecordGenBomb(gen->CurBindCfgInfo.CfgId);
}

// Moves the entity between slots at once and lets its picture follow after the delay. An empty
// source leaves the target slot empty too.
void StarDesk::MoveEntity(const MoveInfo& m, float delay) {
    StarGridPtr entity = std::exchange(EntitySlot(m.OldRowIdx, m.OldColIdx), nullptr);
    EntitySlot(m.NewRowIdx, m.NewColIdx) = entity;
    if (!entity) return;
    entity->DoGridMove(GetGridPos(m.NewRowIdx, m.NewColIdx).ToVector2(), delay, nullptr);
    entity->SetAssetSortingOrder(m.NewRowIdx);
}

// Settles the grid first, then animates the recorded moves: all drops together, then all column
// shifts.
fw::CorRoutine StarDesk::DoAdjustGrid() {
    DoAdjustRow();
    DoAdjustCol();
    float fallEnd = 0;
    size_t i = 0;
    // DoAdjustRow records before DoAdjustCol, so the drops form the front of the list and the
    // first entry that is not a drop ends this loop.
    for (; i < _willMovePointInfos.size() && _willMovePointInfos[i].IsDrop; ++i) {
        MoveEntity(_willMovePointInfos[i], _isTapBomb ? 0.35f : 0.3f);
        fallEnd = _isTapBomb ? 0.65f : 0.6f;
    }
    // Shifts start 0.2 seconds after the drops end: at 0.8 in a plain turn, or at 0.2 if nothing
    // fell. A bomb turn uses 0.85 and 0.35.
    float shiftDelay = fallEnd + 0.2f;
    if (_isTapBomb) shiftDelay = fallEnd != 0 ? 0.85f : 0.35f;
    float shiftEnd = 0;
    for (; i < _willMovePointInfos.size(); ++i) {
        MoveEntity(_willMovePointInfos[i], shiftDelay);
        shiftEnd = shiftDelay + 0.3f;
    }
    co_await fw::WaitForSeconds{fallEnd + shiftEnd};
    // The adjusting methods only append, so moves left here would be played again next time.
    _willMovePointInfos.clear();
}

// Visits rows from 0 upwards, and each hole takes the nearest cell above it. A column of empty, A,
// empty, B becomes A, B, empty, empty: the place A left is itself a hole when its row is reached.
void StarDesk::DoAdjustRow() {
    for (int r = 0; r < _rowCnt; ++r)
        for (int c = 0; c < _colCnt; ++c)
            if (_cachedLvInfo->GetGrid(r, c) == nullptr) ExchangedUpExistGrid(r, c);
}

void StarDesk::ExchangedUpExistGrid(int emptyRow, int col) {
    auto& grid = _cachedLvInfo->GridInfoArray;
    for (int i = emptyRow + 1; i < _rowCnt; ++i) {
        if (_cachedLvInfo->GetGrid(i, col) == nullptr) continue;
        std::swap(grid[static_cast<size_t>(emptyRow)][static_cast<size_t>(col)],
                  grid[static_cast<size_t>(i)][static_cast<size_t>(col)]);
        _willMovePointInfos.push_back(MoveInfo{i, col, emptyRow, col, true});
        return;
    }
}

// Closes empty columns from left to right. With columns 1 and 2 empty and 3 filled, column 1 takes
// 3, and 2 finds nothing further right.
void StarDesk::DoAdjustCol() {
    for (int c = 0; c < _colCnt; ++c)
        if (IsColEmpty(c)) MoveCol(c);
}

bool StarDesk::IsColEmpty(int col) const {
    for (int r = 0; r < _rowCnt; ++r)
        if (_cachedLvInfo->GetGrid(r, col) != nullptr) return false;
    return true;
}

void StarDesk::MoveCol(int emptyCol) {
    auto& grid = _cachedLvInfo->GridInfoArray;
    for (int k = emptyCol + 1; k < _colCnt; ++k) {
        if (IsColEmpty(k)) continue;
        for (int r = 0; r < _rowCnt; ++r) {
            std::swap(grid[static_cast<size_t>(r)][static_cast<size_t>(emptyCol)],
                      grid[static_cast<size_t>(r)][static_cast<size_t>(k)]);
            // The whole column is swapped, but only filled cells are recorded, since the empty
            // ones have no entity to move.
            if (_cachedLvInfo->GetGrid(r, emptyCol) != nullptr)
                _willMovePointInfos.push_back(MoveInfo{r, k, r, emptyCol, false});
        }
        return;
    }
}

fw::CorRoutine StarDesk::DoFillDesk() {
    const std::optional<std::vector<Point>> filled = _cachedLvInfo->DoFetchBench();
    if (!filled || filled->empty()) co_return;
    for (size_t i = 0; i < filled->size(); ++i) {
        const Point& p = (*filled)[i];
        MakeEntity(p.RowIdx, p.ColIdx, static_cast<float>(i + 1) * 0.1f, true);
    }
    co_await fw::WaitForSeconds{static_cast<float>(filled->size()) * 0.1f};
}

}  // namespace game
