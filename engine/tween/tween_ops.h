#pragma once
// The operations on one tween's private state, shared by the tween's own file (stepping it
// through time) and the facility's (the pool that hands tweens out and takes them back).
// Internal to engine/tween.

#include <cstdint>
#include <functional>

#include "engine/tween/tween.h"

namespace engine {

struct TweenOps {
    // Stepping (tween.cpp).
    static Transform* Tf(Tween* t);
    static void ReadCurrent(Tween* t, float* v);
    static void Write(Tween* t, const float* v);
    static void Start(Tween* t);
    static void Apply(Tween* t, float e);
    static bool TargetLost(Tween* t);
    static bool Goto(Tween* t, float time);
    static void Finish(Tween* t);
    static void CompleteNow(Tween* t);

    // The pool (tweens.cpp).
    static void Release(Tween* t);
    static void EnsureRunner();
    static Tween* New(TweenKind kind, float duration);
    static Tween* NewOn(TweenKind kind, GameObject* go, float duration, uint8_t mask);
    static void ColorAccessors(Tween* t, std::function<Color()> get, std::function<void(Color)> set);
};

}  // namespace engine
