#include "game/star/board/star_ef_item.h"

#include <utility>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "engine/anim/animation_player.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "framework/base/g_log.h"
#include "game/star/board/star_asset.h"

namespace game {

void StarEfItem::Play(const std::string& abPath, engine::Transform* pTf, engine::Vector3 pos, bool isLocal,
                      float delay, float lifeTime, bool recycled) {
    _path = abPath;
    _recycled = recycled;
    _parent = pTf;
    _pos = pos;
    _isLocal = isLocal;
    _delay = delay;
    _life = lifeTime;
    _time = 0;
    if (_delay <= 0) PlayImemediate();
}

void StarEfItem::PlayImemediate() {
    if (_shown || _ended) return;
    _shown = true;
    if (_path.empty()) return;
    _asset = StarAsset::Make(_path, "Effect Load Error! Path: " + _path, nullptr,
                             _recycled ? asset::kLifeCache : asset::kLifeDestroy);
    // Nothing to show: the effect is over now rather than holding its place for its life.
    if (!_asset) {
        Destroy(false);
        return;
    }
    engine::GameObject* go = _asset->Go();
    go->SetParent(_parent ? _parent->GetGameObject() : nullptr, false);
    engine::Transform* tf = go->GetTransform();
    tf->SetLocalEulerAngles(engine::Vector3::Zero());
    tf->SetLocalScale(engine::Vector3::One());
    if (_isLocal) {
        tf->SetLocalPosition(_pos);
    } else {
        tf->SetPosition(_pos);
    }
    go->SetActive(true);
    // A kept instance ended its animations last time; a new one starts them itself.
    if (_recycled) {
        for (auto* player : go->GetComponentsInChildren<engine::AnimationPlayer>(true)) player->Restart();
    }
}

void StarEfItem::DoUpdate(float dt) {
    if (_ended) return;
    _time += dt;
    if (!_shown && _time >= _delay) PlayImemediate();
    // One step can both show and end an item: with delay 0.5 and life 0, the step that reaches 0.5
    // does both.
    if (_shown && _time >= _delay + _life) Destroy(false);
}

void StarEfItem::Destroy(bool noCallback) {
    if (_ended) return;
    // Set before the callback runs, so a Destroy called from inside it returns at once.
    _ended = true;
    // A kept instance must not carry a move of this effect into its next one.
    if (_recycled && _asset && _asset->Go()) engine::Tweens::Kill(_asset->Go());
    StarAsset::Release(_asset);
    if (!noCallback && OnEnd) std::exchange(OnEnd, nullptr)();
}

engine::GameObject* StarEfItem::Go() const { return _asset ? _asset->Go() : nullptr; }

}  // namespace game
