/*
 * Shows one board cell and plays its moves, crushes and form changes. MakeAsset builds the graphic
 * and Destroy gives it back; between calls _cachedRootTf is set only while there is a graphic, and
 * the other methods test it. Moves and form changes run as tweens, while a crush waits on the
 * effect player's level clock. The tween and timer callbacks made here hold a shared pointer to
 * the cell, so a cell must be owned by a shared_ptr before these methods are called.
 */
#include "game/star/board/star_grid.h"

#include <utility>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "engine/core/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "framework/base/g_log.h"
#include "game/star/board/star_asset.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_monster.h"

namespace game {

namespace {

// Cells are born this far above their place and fall in.
constexpr float kBornHeight = 10.0f;

// The sprite sits on the root's first child, not on the root itself. The result is null without a
// root, a child or the component, so callers test it.
engine::SpriteRenderer* FirstChildSprite(engine::Transform* root) {
    if (root == nullptr || root->ChildCount() == 0) return nullptr;
    return root->GetChild(0)->GetGameObject()->GetComponent<engine::SpriteRenderer>();
}

}  // namespace

std::string StarGrid::GridAssetPath(int gridCfgId) { return "Star/Grid/Grid" + std::to_string(gridCfgId); }

bool StarGrid::MakeAsset(engine::Transform* parent, engine::Vector3 localPos, engine::Vector3 localScale) {
    // A cell nobody can see cannot be played: a missing graphic shows the stand-in.
    _curAsset = StarAsset::Make(_assetPath, "Load Grid Res Error " + _assetPath, S_PlaceholderPath);
    if (!_curAsset) {
        _cachedRootTf = nullptr;
        return false;
    }
    engine::GameObject* go = _curAsset->Go();
    // Cells show only inside the board's frame, so falling cells appear from its top edge.
    if (engine::SpriteRenderer* sprite = FirstChildSprite(go->GetTransform()))
        sprite->MaskInteraction = engine::MaskMode::VisibleInsideMask;
    go->SetParent(parent ? parent->GetGameObject() : nullptr, false);
    go->GetTransform()->SetLocalPositionAndRotation(localPos, engine::Vector3::Zero());
    go->GetTransform()->SetLocalScale(localScale);
    go->SetActive(true);
    _cachedRootTf = go->GetTransform();
    return true;
}

void StarGrid::Born(const GridInfo& info, engine::Transform* deskTf, engine::Vector3 pos, float bornTime,
                    bool isAni) {
    GId = info.GId;
    _assetPath = GridAssetPath(info.CurBindCfgInfo.CfgId);
    if (!MakeAsset(deskTf, pos + engine::Vector3{0, kBornHeight, 0}, engine::Vector3::One())) return;
    // A cell meant for y = 2 is made at y = 12; it falls to 2 over bornTime, or is put there at
    // once without animation.
    if (isAni) {
        engine::Tweens::LocalMove(_cachedRootTf->GetGameObject(), pos, bornTime);
    } else {
        _cachedRootTf->SetLocalPosition(pos);
    }
}

// Gives back only the graphic. The entity lives on while callbacks hold it, and GetPosition
// returns zero from here on.
void StarGrid::Destroy() {
    StarAsset::Release(_curAsset);
    _cachedRootTf = nullptr;
}

engine::Vector3 StarGrid::GetPosition() const {
    return _cachedRootTf ? _cachedRootTf->Position() : engine::Vector3::Zero();
}

void StarGrid::SetAssetSortingOrder(int order) {
    if (engine::SpriteRenderer* sprite = FirstChildSprite(_cachedRootTf)) sprite->SortingOrder = order;
}

int StarGrid::SortingOrder() const {
    engine::SpriteRenderer* sprite = FirstChildSprite(_cachedRootTf);
    return sprite ? sprite->SortingOrder : -1;
}

void StarGrid::DoBombCrush(const Action& callback) {
    // No effect and no wait here: the graphic goes and the callback runs before this returns.
    Destroy();
    if (callback) callback();
}

// Hides the cell at once and ends in one of three ways: without an effect player the callback runs
// immediately; with a dead monster it runs after 0.5 seconds and no energy flies; otherwise it
// runs when the energy reaches the monster, also after 0.5 seconds. A bomb crush skips only the
// cell's own crush effect.
void StarGrid::DoCrush(StarGame& game, int gridColorId, bool isCrushByBomb, engine::Transform* monsterPosTf,
                       Action callback) {
    // Read first, because the position is lost once the graphic is released.
    const engine::Vector3 start = GetPosition();
    if (_cachedRootTf) _cachedRootTf->GetGameObject()->SetActive(false);
    StarEf* ef = game.Ef();
    const std::string color = std::to_string(gridColorId);
    if (!isCrushByBomb && ef) ef->PlayGridEf("Effect/Ef_Crush_" + color, 0.8f, start, 0);
    auto self = shared_from_this();
    const bool monsterDied = game.Monster() && game.Monster()->IsDied;
    if (ef == nullptr) {
        Destroy();
        if (callback) callback();
        return;
    }
    if (monsterDied) {
        ef->After(0.5f, [self, cb = std::move(callback)] {
            self->Destroy();
            if (cb) cb();
        });
        return;
    }
    const engine::Vector3 anchor = monsterPosTf ? monsterPosTf->Position() : engine::Vector3::Zero();
    // Scatters the hits around the monster: an anchor at (0, 4) gives targets with x from -1 to 1
    // and y from 4.5 to 5.5.
    const float u = engine::Random::Range(-1.0f, 1.0f);
    const float v = engine::Random::Range(0.5f, 1.5f);
    const engine::Vector3 target = anchor + engine::Vector3{u, v, 0};
    // Bends the flight: k = 2 puts the curve's middle point 2 units off the straight line, a
    // negative k bends it to the other side and 0 flies straight.
    const int k = engine::Random::Range(-3, 3);
    StarEfItem* energy = ef->PlayGridEf("Effect/Ef_Energy_" + color, 1.0f, start, 0);
    // The 0.5 second flight must match the delay of After below, or the attack effect shows before
    // or after the energy arrives.
    if (energy->Go() != nullptr)
        engine::Tweens::Path(energy->Go(), {StarEf::CurveMiddle(start, target, k), target}, 0.5f, 5);
    // The arrival runs on the level's clock, so it happens even without the effect's graphic.
    ef->After(0.5f, [self, ef, color, target, cb = std::move(callback)] {
        ef->PlayGridEf("Effect/Ef_Attack_" + color, 0.75f, target, 0);
        self->Destroy();
        if (cb) cb();
    });
}

void StarGrid::DoFlyStarLv(StarGame& game, int gridId, Action callback) {
    if (StarEf* ef = game.Ef()) {
        ef->PlayGridFlyStarLvEf(gridId, GetPosition(), std::move(callback));
    } else if (callback) {
        // Without an effect player nothing flies, so the caller's next step runs at once.
        callback();
    }
}

void StarGrid::DoChangeSkin(const GridInfo& newGridInfo, Action callback) {
    const std::string path = GridAssetPath(newGridInfo.CurBindCfgInfo.CfgId);
    // The same graphic needs no change, so the callback runs before this returns.
    if (path == _assetPath) {
        if (callback) callback();
        return;
    }
    // Both are read before Destroy clears the root, so the new graphic takes the old one's place.
    engine::Transform* parent = _cachedRootTf ? _cachedRootTf->Parent() : nullptr;
    const engine::Vector3 localPos = _cachedRootTf ? _cachedRootTf->LocalPosition() : engine::Vector3::Zero();
    _assetPath = path;
    Destroy();
    if (!MakeAsset(parent, localPos, engine::Vector3::Zero())) return;
    // The new graphic starts at scale zero, waits 0.2 seconds and grows for 0.5, so the callback
    // comes after about 0.7 seconds. OutBack swells slightly past full size before settling.
    engine::Tweens::Scale(_cachedRootTf->GetGameObject(), 1.0f, 0.5f)
        .SetDelay(0.2f)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self = shared_from_this(), cb = std::move(callback)] {
            if (cb) cb();
        });
}

void StarGrid::DoGridMove(engine::Vector2 newPos, float delayTime, Action callback) {
    if (_cachedRootTf == nullptr) return;
    // The callback comes after the delay plus 0.3 seconds: a delay of 0.1 ends at 0.4. InOutBack
    // swings slightly past both ends of the move.
    engine::Tweens::LocalMove(_cachedRootTf->GetGameObject(), engine::Vector3(newPos), 0.3f)
        .SetDelay(delayTime)
        .SetEase(engine::Ease::InOutBack)
        .OnComplete([self = shared_from_this(), cb = std::move(callback)] {
            if (cb) cb();
        });
}

void StarGrid::DoHammer(StarGame& game, int gridColorId) {
    // The effect is separate from the cell's graphic, so it plays on after the Destroy below.
    if (StarEf* ef = game.Ef())
        ef->PlayGridEf("Effect/Ef_Crush_" + std::to_string(gridColorId), 0.8f, GetPosition(), 0);
    Destroy();
}

void StarGrid::DoSwitchMove(engine::Vector2 newPos, Action callback) {
    DoGridMove(newPos, 0.0f, std::move(callback));
}

}  // namespace game
