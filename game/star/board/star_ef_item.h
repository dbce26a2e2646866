#pragma once
// One effect of the level: an asset instance that waits for its start, shows for its life and
// is then given back to the asset service. Time is the level's own, stepped by the effect
// player each frame, so effects keep pace with the routines under any clock.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace asset {
class BaseAsset;
}
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class StarEfItem {
public:
    // Without an asset path the item is only a timer: callback runs once its delay is over.
    void Play(const std::string& abPath, engine::Transform* pTf, engine::Vector3 pos, bool isLocal,
              float delay, float lifeTime);
    void PlayImemediate();
    void DoUpdate(float dt);
    // Releases the instance; the end callback runs unless noCallback.
    void Destroy(bool noCallback);

    std::function<void()> OnEnd;
    bool IsEnded() const { return _ended; }
    engine::GameObject* Go() const;
    const std::string& Path() const { return _path; }

private:
    std::string _path;
    engine::Transform* _parent = nullptr;
    engine::Vector3 _pos;
    bool _isLocal = false;
    float _delay = 0;
    float _life = 0;
    float _time = 0;
    bool _shown = false;
    bool _ended = false;
    std::shared_ptr<asset::BaseAsset> _asset;
};

}  // namespace game
