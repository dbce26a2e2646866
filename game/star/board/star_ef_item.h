#pragma once
// One effect of the level: an asset instance that waits for its start, shows for its life and
// is then given back to the asset service. A recycled effect is kept by the service when it
// ends and comes back for the next effect of its path, its animations played from the start,
// so a crush does not build and destroy a hierarchy each time. Time is the level's own, stepped by the effect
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
    // recycled: the instance is kept for reuse when the effect ends (only for effects whose
    // users change nothing on it but its place and its tweens).
    void Play(const std::string& abPath, engine::Transform* pTf, engine::Vector3 pos, bool isLocal,
              float delay, float lifeTime, bool recycled = false);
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
    bool _recycled = false;
    std::shared_ptr<asset::BaseAsset> _asset;
};

}  // namespace game
