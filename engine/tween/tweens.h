#pragma once
// The tween facility: makes tweens, steps them once per frame and recycles finished ones, so
// the steady state allocates nothing. Stepping happens by itself from a kept runner object in
// the scene (engine::Time deltas); tests and tools may call Update with deltas of their own.
// A tween on an object stops quietly when the object is destroyed (safe mode).

#include <functional>
#include <vector>

#include "engine/tween/tween.h"

namespace engine {

struct TweenSettings {
    bool Recycle = true;   // finished tween objects are reused
    bool SafeMode = true;  // a destroyed target kills its tweens without complaint
    bool LogErrorsOnly = true;
    bool AutoUpdate = true;  // a runner object in the scene steps the tweens every frame
};

class Tweens {
public:
    static void Init(const TweenSettings& settings = {});
    static const TweenSettings& Settings();

    static TweenHandle Move(GameObject* go, Vector3 to, float duration);
    static TweenHandle MoveX(GameObject* go, float to, float duration);
    static TweenHandle MoveY(GameObject* go, float to, float duration);
    static TweenHandle MoveZ(GameObject* go, float to, float duration);
    static TweenHandle LocalMove(GameObject* go, Vector3 to, float duration);
    static TweenHandle LocalMoveX(GameObject* go, float to, float duration);
    static TweenHandle LocalMoveY(GameObject* go, float to, float duration);
    static TweenHandle LocalMoveZ(GameObject* go, float to, float duration);
    static TweenHandle Scale(GameObject* go, Vector3 to, float duration);
    static TweenHandle Scale(GameObject* go, float to, float duration);
    static TweenHandle ScaleX(GameObject* go, float to, float duration);
    static TweenHandle ScaleY(GameObject* go, float to, float duration);
    static TweenHandle LocalRotate(GameObject* go, Vector3 euler, float duration);
    // Through the waypoints, starting from where the object is when the tween starts.
    static TweenHandle Path(GameObject* go, const std::vector<Vector3>& waypoints, float duration,
                            int resolution = 10, bool local = false);

    // Value tweens. The getter is read when the tween starts (after its delay).
    static TweenHandle To(std::function<float()> get, std::function<void(float)> set, float to,
                          float duration);
    static TweenHandle Value(float from, float to, float duration, std::function<void(float)> set);
    static TweenHandle To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                          float duration);
    static TweenHandle To(std::function<Color()> get, std::function<void(Color)> set, Color to,
                          float duration);
    // Only the alpha channel moves.
    static TweenHandle Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha,
                            float duration);
    // Binds a value tween to an object's life: it stops when the object is destroyed.
    static TweenHandle SetTarget(TweenHandle tween, GameObject* go);

    static TweenHandle Sequence();
    static TweenHandle DelayedCall(float delay, std::function<void()> callback);

    // Every tween on that object; returns how many.
    static int Kill(GameObject* go, bool complete = false);
    static void KillAll(bool complete = false);

    // One step of every running tween.
    static void Update(float deltaTime, float unscaledDeltaTime);
    static void Update();  // with engine::Time's deltas

    static int ActiveCount();
    static int PooledCount();
    static int AllocatedCount();
    // Destroys every tween and the pool (tests, shutdown).
    static void Clear();

private:
    friend class TweenHandle;
    static TweenHandle Wrap(Tween* t);
    static TweenHandle Transform3(int kind, GameObject* go, Vector3 to, float duration, uint8_t mask);
};

}  // namespace engine
