#pragma once
// Behaviour attached to a GameObject, with the life-cycle hooks the scene calls:
//   Awake       once, when the object is first active in the hierarchy
//   OnEnable    each time it becomes active and enabled
//   Start       once, before its first Update
//   Update, LateUpdate   every frame while active and enabled
//   OnDisable   each time it stops being active and enabled (also before destruction)
//   OnDestroy   once, when destroyed (only if Awake ran)
// OnApplicationPause / OnApplicationQuit reach every active and enabled component.
// A component that does not override Update (or LateUpdate) costs nothing per frame: the
// base versions take it out of that pass, so an override must never call them.

#include <string>
#include <vector>

#include "engine/scene/object.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return _gameObject; }
    Transform* GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return _on; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { _wantsUpdate = false; }
    virtual void LateUpdate() { _wantsLateUpdate = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

protected:
    Component() = default;
    void DoDestroy(bool immediate) override;
    void DoDontDestroyOnLoad() override;
    // Right after the component joins its object, before any hook (active or not).
    virtual void OnAttach() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _on = false;  // OnEnable ran and OnDisable has not
    bool _awoken = false;
    bool _started = false;
    bool _destroyed = false;  // OnDestroy ran
    bool _wantsUpdate = true;
    bool _wantsLateUpdate = true;
    bool _startQueued = false;
    int _updateSlot = -1;  // index in the scene's running list
};

}  // namespace engine

#include "engine/scene/game_object.h"
