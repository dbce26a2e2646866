#include "game/star/board/star_ef.h"

#include <algorithm>
#include <utility>

#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "game/star/board/star_grid.h"

namespace game {

namespace {

// Flying star cells draw over the board and the HUD's lower parts.
constexpr int kFlyStarSortingOrder = 400;
// The praise effects are made at one hundredth and shown at full size.
constexpr float kComboScale = 100.0f;
// The praise effects (Good, Great, ...), one of which shows at a time.
constexpr const char* kComboPathPrefix = "Prefab/Combo/";

}  // namespace

void StarEf::Init(engine::Transform* sceneEfRoot, engine::Transform* hudEfRoot) {
    _sceneEfRoot = sceneEfRoot;
    _hudEfRoot = hudEfRoot;
}

// An effect started from inside DoUpdate, such as by an ending item's callback, goes to _adding,
// so the list being walked does not change. The returned pointer stays good when the item moves
// between lists, because only its owner moves.
StarEfItem* StarEf::Add(const std::string& path, engine::Transform* parent, engine::Vector3 pos, bool isLocal,
                        float delay, float life, bool recycled) {
    auto item = std::make_unique<StarEfItem>();
    StarEfItem* raw = item.get();
    (_updating ? _adding : _items).push_back(std::move(item));
    raw->Play(path, parent, pos, isLocal, delay, life, recycled);
    return raw;
}

void StarEf::DoUpdate(float dt) {
    _updating = true;
    for (size_t i = 0; i < _items.size(); ++i) _items[i]->DoUpdate(dt);
    _updating = false;
    // Ended items are removed before the new ones join, so an item added during this update gets
    // its first tick in the next one.
    std::erase_if(_items, [](const std::unique_ptr<StarEfItem>& item) { return item->IsEnded(); });
    for (auto& item : _adding) _items.push_back(std::move(item));
    _adding.clear();
}

void StarEf::Clear() {
    for (auto& item : _items) item->Destroy(true);
    for (auto& item : _adding) item->Destroy(true);
    _items.clear();
    _adding.clear();
}

// This and the next three act alike: a recycled effect under the scene root, placed in world
// space.
StarEfItem* StarEf::PlayGridEf(const std::string& path, float life, engine::Vector3 position, float delay) {
    return Add(path, _sceneEfRoot, position, false, delay, life, true);
}
StarEfItem* StarEf::PlayBombEf(const std::string& path, float life, engine::Vector3 position, float delay) {
    return Add(path, _sceneEfRoot, position, false, delay, life, true);
}
StarEfItem* StarEf::PlayMonsterEf(const std::string& path, float life, engine::Vector3 position,
                                  float delay) {
    return Add(path, _sceneEfRoot, position, false, delay, life, true);
}
StarEfItem* StarEf::PlayPropEf(const std::string& path, float life, engine::Vector3 position, float delay) {
    return Add(path, _sceneEfRoot, position, false, delay, life, true);
}

StarEfItem* StarEf::PlayComboEffect(const std::string& path, float life, float delay) {
    // One praise at a time: a new one ends the one still showing, whose words would read
    // through it as one mixed text.
    for (auto* items : {&_items, &_adding}) {
        for (auto& shown : *items)
            if (!shown->IsEnded() && shown->Path().rfind(kComboPathPrefix, 0) == 0) shown->Destroy(true);
    }
    StarEfItem* item = Add(path, _hudEfRoot, engine::Vector3::Zero(), false, delay, life, true);
    if (engine::GameObject* go = item->Go())
        go->GetTransform()->SetLocalScale({kComboScale, kComboScale, kComboScale});
    return item;
}

// Flies a copy of the cell's picture to the star marks in one second. If the marks can't be found,
// the target stays at the start and the picture does not travel.
StarEfItem* StarEf::PlayGridFlyStarLvEf(int gridId, engine::Vector3 startPosition, Action callback) {
    // The star marks are the third child of the HUD link holding the effect root.
    engine::Vector3 target = startPosition;
    engine::Transform* link = _hudEfRoot ? _hudEfRoot->Parent() : nullptr;
    if (link && link->ChildCount() > 2) target = link->GetChild(2)->Position();
    StarEfItem* item = Add(StarGrid::GridAssetPath(gridId), _hudEfRoot, startPosition, false, 0, 1.0f, false);
    // The arrival runs on the level's clock: the move's own end races the item's life.
    if (callback) After(1.0f, std::move(callback));
    engine::GameObject* go = item->Go();
    if (go == nullptr) return item;
    // The HUD root is in interface units: keep the cell at its board size.
    if (_hudEfRoot) {
        const engine::Vector3 s = _hudEfRoot->LossyScale();
        // Undoes the root's scale: at 0.01 the cell gets a local scale of 100. A zero scale is
        // skipped, as it can't be divided by.
        if (s.x != 0 && s.y != 0) go->GetTransform()->SetLocalScale({1 / s.x, 1 / s.y, 1});
    }
    if (go->ChildCount() > 0) {
        if (auto* sprite = go->GetChild(0)->GetComponent<engine::SpriteRenderer>()) {
            sprite->SortingOrder = kFlyStarSortingOrder;
            sprite->MaskInteraction = engine::MaskMode::None;
        }
    }
    engine::Tweens::Move(go, target, 1.0f);
    return item;
}

// Shows the lost health beside the monster, rising by 100 units and fading out over the same
// second.
void StarEf::PlayMonsterMissHpEffect(engine::Vector3 monsterPos, int attackValue) {
    // Not kept in the list: it ends with its own move.
    auto item = std::make_shared<StarEfItem>();
    item->Play("Prefab/MonsterMissHp", _hudEfRoot, monsterPos + engine::Vector3{1, 1, 0}, false, 0, 0);
    engine::GameObject* go = item->Go();
    if (go == nullptr) return;
    if (auto* text = go->GetComponentInChildren<engine::Text>()) {
        text->SetText("-" + std::to_string(attackValue));
        // The text may be destroyed while the fade runs, so both functions test this reference on
        // each use.
        engine::Ref<engine::Text> ref(text);
        engine::Tweens::SetTarget(
            engine::Tweens::Fade([ref] { return ref ? ref->GetColor() : engine::Color::Clear(); },
                                 [ref](engine::Color c) {
                                     if (ref) ref->SetColor(c);
                                 },
                                 0.0f, 1.0f),
            go);
    }
    engine::Tweens::LocalMoveY(go, go->GetTransform()->LocalPosition().y + 100.0f, 1.0f).OnComplete([item] {
        item->Destroy(true);
    });
}

// Runs the callback after the delay by way of an item with no life of its own, so it depends on
// DoUpdate being called, and Clear drops it from the list.
void StarEf::After(float delay, Action callback) {
    StarEfItem* item = Add("", nullptr, engine::Vector3::Zero(), false, delay, 0, false);
    // The callback is attached only after Add has started the item. One that ended during the
    // start would never report it, so it is called directly.
    if (item->IsEnded()) {
        if (callback) callback();
        return;
    }
    item->OnEnd = std::move(callback);
}

// Gives the bend point for a curved flight: the midpoint moved k units sideways. From (0, 0) to
// (4, 0) with k = 2 it is (2, 2); a negative k bends to the other side.
engine::Vector3 StarEf::CurveMiddle(engine::Vector3 start, engine::Vector3 target, int k) {
    const engine::Vector3 dir = (target - start).Normalized() * static_cast<float>(k);
    // (0, 0, 1) x dir: the direction turned a quarter to the left in the plane.
    const engine::Vector3 side{-dir.y, dir.x, 0};
    return (start + target) * 0.5f + side;
}

// Counts timers from After too, and items that have ended but were not yet removed, but not the
// damage numbers.
int StarEf::LiveCount() const { return static_cast<int>(_items.size() + _adding.size()); }

int StarEf::LiveCount(const std::string& path) const {
    auto of = [&](const std::unique_ptr<StarEfItem>& item) {
        return !item->IsEnded() && item->Path() == path;
    };
    return static_cast<int>(std::count_if(_items.begin(), _items.end(), of) +
                            std::count_if(_adding.begin(), _adding.end(), of));
}

}  // namespace game
