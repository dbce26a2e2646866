// What the monster's skill and the three props do on the board. None of them is a crush,
// except a hammer on a bomb, which sets the bomb off as a tap would.

#include <unordered_map>
#include <utility>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "audio/audio_res.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/star/board/star_asset.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_sound.h"

namespace game {

// Recolours one cell without touching CanTap, unlike DoDiscolor, and waits for nothing. An empty
// cell or a missing level is left alone. The grid is changed first because the entity takes its
// new skin from the recoloured cell.
void StarDesk::DoMonsterAttack(int rowIdx, int colIdx, int newCfgId) {
    if (!_cachedLvInfo || _cachedLvInfo->GetGrid(rowIdx, colIdx) == nullptr) return;
    _cachedLvInfo->DoDiscolor(rowIdx, colIdx, newCfgId);
    if (_game && _game->Ef())
        _game->Ef()->PlayPropEf("Effect/Ef_Discolor", 0.85f, PlaceWorldPos(rowIdx, colIdx), 0);
    if (StarGrid* entity = EntityAt(rowIdx, colIdx)) {
        entity->DoChangeSkin(*_cachedLvInfo->GetGrid(rowIdx, colIdx), nullptr);
        entity->SetAssetSortingOrder(rowIdx);
    }
}

// Shows the hammer over the cell, then goes one of three ways after the swing: nothing left to
// hit, a bomb handed to the tap path, or one cell removed and the board settled and refilled.
fw::CorRoutine StarDesk::DoHammer(int row, int col) {
    CanTap = false;
    std::shared_ptr<asset::BaseAsset> hammer =
        StarAsset::Make("Prefab/Hammer", "Load Effect Res Error Prefab/Hammer");
    if (hammer) {
        engine::Transform* tf = hammer->Go()->GetTransform();
        tf->SetLocalScale(engine::Vector3::One());
        tf->SetLocalEulerAngles(engine::Vector3::Zero());
        tf->SetPosition(PlaceWorldPos(row, col));
        hammer->Go()->SetActive(true);
    }
    StarSound::Play(audio::AudioRes::kPropHammer);
    auto release = [&hammer] { StarAsset::Release(hammer); };
    co_await fw::WaitForSeconds{0.25f};
    // The cell is looked up only after the wait, so what counts is what stands there when the
    // hammer lands, not when it was raised.
    GridInfo* cell = _cachedLvInfo ? _cachedLvInfo->GetGrid(row, col) : nullptr;
    if (cell == nullptr) {
        release();
        CanTap = true;
        co_return;
    }
    if (_cachedLvInfo->CheckGridIsBomb(row, col)) {
        // The form is copied before the next wait, so cell is not read again after the coroutine
        // resumes.
        const int formId = cell->CurBindCfgInfo.CfgId;
        co_await fw::WaitForSeconds{0.1f};
        release();
        _curTapPoint = Point(row, col, 0, formId);
        DealTapPoint();
        co_return;
    }
    // The colour has to be read before the reset below, which drops the grid's hold on the cell.
    const int color = cell->CurColor();
    _cachedLvInfo->GridInfoArray[static_cast<size_t>(row)][static_cast<size_t>(col)].reset();
    // The exchange empties the slot at once, so a falling entity can take it, while the local
    // pointer keeps the old one alive for its animation.
    if (StarGridPtr entity = std::exchange(EntitySlot(row, col), nullptr); entity && _game) {
        entity->DoHammer(*_game, color);
    } else if (entity) {
        entity->Destroy();
    }
    co_await fw::WaitForSeconds{0.1f};
    release();
    co_await DoAdjustGrid();
    co_await DoFillDesk();
    CanTap = true;
    SendDeskLockIfLocked();
}

fw::CorRoutine StarDesk::DoSwitch() {
    CanTap = false;
    if (!_cachedLvInfo) co_return;
    if (_game && _game->Ef() && _deskTf)
        _game->Ef()->PlayPropEf("Effect/Ef_Switch", 0.7f, _deskTf->Position(), 0);
    StarSound::Play(audio::AudioRes::kPropSwitch);
    _cachedLvInfo->SwitchGrid();
    std::unordered_map<int, StarGridPtr> byGId;
    for (StarGridPtr& entity : _gridEntityArray) {
        if (entity) byGId[entity->GId] = std::move(entity);
        entity.reset();
    }
    for (int r = 0; r < _rowCnt; ++r) {
        for (int c = 0; c < _colCnt; ++c) {
            const GridInfo* cell = _cachedLvInfo->GetGrid(r, c);
            if (cell == nullptr) continue;
            auto it = byGId.find(cell->GId);
            if (it == byGId.end()) continue;
            it->second->DoSwitchMove(GetGridPos(r, c).ToVector2(), nullptr);
            // Every cell has a new row, also those the settling leaves where they are.
            it->second->SetAssetSortingOrder(r);
            EntitySlot(r, c) = std::move(it->second);
            byGId.erase(it);
        }
    }
    // An entity whose cell left the grid has nothing to show.
    for (auto& [gid, entity] : byGId) entity->Destroy();
    co_await DoAdjustGrid();
    CanTap = true;
}

// Closes the board while the skin changes. Every way out reopens it: the early returns, the
// callback when the change ends, or the last line for an entity without a graphic.
void StarDesk::DoDiscolor(int rowIdx, int colIdx, int newCfgId) {
    CanTap = false;
    if (!_cachedLvInfo || _cachedLvInfo->GetGrid(rowIdx, colIdx) == nullptr) {
        CanTap = true;
        return;
    }
    _cachedLvInfo->DoDiscolor(rowIdx, colIdx, newCfgId);
    StarSound::Play(audio::AudioRes::kPropDiscolor);
    if (_game && _game->Ef())
        _game->Ef()->PlayPropEf("Effect/Ef_Discolor", 0.85f, PlaceWorldPos(rowIdx, colIdx), 0);
    StarGrid* entity = EntityAt(rowIdx, colIdx);
    if (entity == nullptr) {
        CanTap = true;
        return;
    }
    // The callback may run after the desk is gone, so it tests this token before it touches the
    // desk.
    std::weak_ptr<int> life = Life();
    entity->DoChangeSkin(*_cachedLvInfo->GetGrid(rowIdx, colIdx), [this, life] {
        if (!life.expired()) CanTap = true;
    });
    entity->SetAssetSortingOrder(rowIdx);
    // A form without a graphic never finishes its change: the board must not stay closed.
    if (!entity->HasAsset()) CanTap = true;
}

}  // namespace game
