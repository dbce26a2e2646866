#pragma once
// The level's effect player: cell, bomb, monster and prop effects at world positions under the
// scene's effect root, praise under the HUD's, the star cell that flies to the star marks and
// the floating damage number. Items live in one list stepped by DoUpdate.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/star/board/star_ef_item.h"

namespace engine {
class Transform;
}

namespace game {

class StarEf {
public:
    using Action = std::function<void()>;

    // sceneEfRoot: effects at board and monster positions; hudEfRoot: praise and flying cells.
    void Init(engine::Transform* sceneEfRoot, engine::Transform* hudEfRoot);
    void DoUpdate(float dt);
    // Ends every effect at once, without callbacks.
    void Clear();

    StarEfItem* PlayGridEf(const std::string& path, float life, engine::Vector3 position, float delay);
    StarEfItem* PlayBombEf(const std::string& path, float life, engine::Vector3 position, float delay);
    StarEfItem* PlayMonsterEf(const std::string& path, float life, engine::Vector3 position, float delay);
    StarEfItem* PlayPropEf(const std::string& path, float life, engine::Vector3 position, float delay);
    StarEfItem* PlayComboEffect(const std::string& path, float life, float delay);
    StarEfItem* PlayGridFlyStarLvEf(int gridId, engine::Vector3 startPosition, Action callback);
    void PlayMonsterMissHpEffect(engine::Vector3 monsterPos, int attackValue);
    // callback after delay seconds of level time.
    void After(float delay, Action callback);

    // The middle point of an effect's curve from start to target: the midpoint pushed sideways by
    // k times the unit vector across the flight.
    static engine::Vector3 CurveMiddle(engine::Vector3 start, engine::Vector3 target, int k);

    int LiveCount() const;
    // Live effects of one path.
    int LiveCount(const std::string& path) const;

private:
    StarEfItem* Add(const std::string& path, engine::Transform* parent, engine::Vector3 pos, bool isLocal,
                    float delay, float life, bool recycled);

    engine::Transform* _sceneEfRoot = nullptr;
    engine::Transform* _hudEfRoot = nullptr;
    std::vector<std::unique_ptr<StarEfItem>> _items;
    std::vector<std::unique_ptr<StarEfItem>> _adding;  // started while the list is stepped
    bool _updating = false;
};

}  // namespace game
