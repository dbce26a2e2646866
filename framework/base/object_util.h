#pragma once
// Null-safe helpers over scene objects: each does nothing, or returns nothing, when handed
// nullptr or an object already on its way out, so callers need no guard of their own.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace fw {

class ObjectUtil {
public:
    static bool IsAlive(const engine::Object* obj) { return obj != nullptr && !obj->IsDestroying(); }

    // The host always plays, so destruction is the deferred end-of-frame kind.
    static void Destroy(engine::Object* obj);
    // A copy of the object and everything under it, placed under parent (nullptr: a root of
    // the scene) at the original's local placement and with its active flag. A component
    // kind prefabs cannot name is left out of the copy, and reported.
    static engine::GameObject* Clone(const engine::GameObject* original,
                                     engine::GameObject* parent = nullptr);
    static void DontDestroyOnLoad(engine::Object* obj);

    // Only when it differs from the current flag (no needless enable/disable hooks).
    static void SetActive(engine::GameObject* go, bool active);
    template <class T>
    static T* AddComponent(engine::GameObject* go, bool onlyIfMissing = false) {
        if (!IsAlive(go)) return nullptr;
        if (onlyIfMissing) {
            if (T* existing = go->GetComponent<T>()) return existing;
        }
        return go->AddComponent<T>();
    }
    template <class T>
    static T* GetComponent(const engine::GameObject* go) {
        return IsAlive(go) ? go->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* GetComponentInChildren(const engine::GameObject* go, bool includeInactive = false) {
        return IsAlive(go) ? go->GetComponentInChildren<T>(includeInactive) : nullptr;
    }
    template <class T>
    static std::vector<T*> GetComponentsInChildren(const engine::GameObject* go,
                                                   bool includeInactive = false) {
        return IsAlive(go) ? go->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
    }

    // Keeps the local placement; a null parent detaches to the scene root.
    static void SetParent(engine::Transform* tf, engine::Transform* parent);
    // To the scene root through the "NullParent" holder, keeping the world placement.
    static void DetachToRoot(engine::Transform* tf);
    static void SetPosition(engine::Transform* tf, const engine::Vector3& position);
    static void SetLocalPosition(engine::Transform* tf, const engine::Vector3& position);
    static void SetLocalEulerAngles(engine::Transform* tf, const engine::Vector3& euler);
    static void SetLocalScale(engine::Transform* tf, const engine::Vector3& scale);
    static void SetActive(engine::Transform* tf, bool active);
};

}  // namespace fw
