#pragma once
// The set of live objects and the per-frame driver of their components.
// Tick(): Start for components that have not started, Update, LateUpdate, then deferred destroys.
// Components enabled during a pass join the next frame's passes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name = "Main");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene new objects go to. A default scene exists from the start.
    static Scene& Current();
    static void SetCurrent(Scene* scene);  // nullptr restores the default scene

    const std::string& Name() const { return _name; }
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    int RootCount() const { return static_cast<int>(_roots.size()); }
    GameObject* GetRoot(int index) const;
    std::vector<GameObject*> RootObjects() const;
    // An active object by name (searched depth first over all roots) or by path "Root/a/b".
    GameObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& r : _roots) {
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }

    // Destroys every root not kept across scene changes (running their hooks), then lets the
    // loader hook populate the scene named. Asked for during a tick, it happens at the tick's
    // end, so the caller is not destroyed under its own feet.
    void LoadScene(const std::string& name);
    using Loader = std::function<void(Scene& scene, const std::string& name)>;
    static void SetSceneLoader(Loader loader);
    // Destroys everything, kept objects included.
    void Reset();

    void Tick();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

    // Number of components in the Update pass (diagnostics, tests).
    int RunningCount() const;

private:
    friend class GameObject;
    friend class Component;
    void AddRoot(std::unique_ptr<GameObject> obj, int index = -1);
    std::unique_ptr<GameObject> TakeRoot(GameObject* obj);
    int RootIndex(const GameObject* obj) const;
    void MoveRoot(GameObject* obj, int index);
    void Register(Component* c);
    void Unregister(Component* c);
    void QueueStart(Component* c);
    void QueueDestroy(Object* obj);
    void FlushDestroys();
    void CompactRunning();

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
    std::vector<Component*> _running;     // active and enabled components, in enable order
    std::vector<Component*> _startQueue;  // enabled but not started
    std::vector<Component*> _startBatch;
    // Handles, not pointers: a queued object may be destroyed by other means first.
    std::vector<std::shared_ptr<detail::ObjectHandle>> _destroyQueue;
    std::vector<std::shared_ptr<detail::ObjectHandle>> _destroyBatch;
    std::string _pendingLoad;
    bool _loadPending = false;
    bool _runningHoles = false;
    bool _ticking = false;
};

}  // namespace engine
