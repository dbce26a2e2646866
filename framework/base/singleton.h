#pragma once
// Process-wide managers created on first access and torn down explicitly, in a fixed order,
// by the boot code. SingletonManager remembers every live one so that whatever is still
// alive at exit goes down in reverse order of creation.

#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace fw {

// Base of every plain singleton. SingletonState: 0 not registered, 1 initialising,
// 2 ready, 3 shutting down.
class SingletonBase {
public:
    virtual ~SingletonBase() = default;

    int SingletonState = 0;

    // False refuses the creation: the accessor then yields nothing.
    virtual bool Initialize() = 0;
    virtual void Uninitialize() = 0;
    // Forgets (and frees) the per-type instance.
    virtual void InternalUninitialize() = 0;
};

// Base of every engine-hosted singleton: a component on the shared "MonoSingleton" host
// object, for managers that need per-frame or engine services.
class MonoSingletonBase : public engine::Component {
public:
    int SingletonState = 0;

    virtual bool Initialize() = 0;
    virtual void Uninitialize() = 0;
    // Forgets the per-type instance and destroys the component.
    virtual void InternalUninitialize() = 0;

protected:
    // Destroyed by someone else (the host object went with a scene reset): the manager
    // leaves the registry, so nothing later touches a component that is gone.
    void OnDestroy() final;
    virtual void ForgetInstance() = 0;
};

class SingletonManager {
public:
    static bool Add(SingletonBase* instance);
    static void Remove(SingletonBase* instance);
    static bool Add(MonoSingletonBase* instance);
    static void Remove(MonoSingletonBase* instance);
    // Tears down every live singleton, plain ones last to first, then engine-hosted ones,
    // then the shared host object.
    static void Clear();

    // Hears every accepted creation (created true) and every teardown, as they happen, so
    // the start and shutdown orders can be watched. One listener; nullptr removes it.
    using Listener = void (*)(bool created, const std::type_info& type);
    static void SetListener(Listener listener) { _listener = listener; }
    static void Notify(bool created, const std::type_info& type) {
        if (_listener != nullptr) _listener(created, type);
    }

    // In order of successful creation.
    static const std::vector<SingletonBase*>& Singletons() { return PlainList(); }
    static const std::vector<MonoSingletonBase*>& MonoSingletons() { return MonoList(); }
    // The shared host of the engine-hosted singletons, created on first need and kept
    // across scene changes.
    static engine::GameObject* MonoSingletonGo();

private:
    friend class MonoSingletonBase;
    static std::vector<SingletonBase*>& PlainList();
    static std::vector<MonoSingletonBase*>& MonoList();
    static engine::Ref<engine::GameObject>& HostRef();
    inline static Listener _listener = nullptr;
};

// A plain singleton: class LumLog : public Singleton<LumLog> { ... }.
template <class T>
class Singleton : public SingletonBase {
public:
    static bool IsValidate() { return _instance != nullptr; }

    // The live instance, created first if needed; nullptr when its Initialize refused.
    static T* GetInstance() {
        if (_instance == nullptr) {
            T* created = new T();
            _instance = created;  // visible to its own Initialize
            if (!SingletonManager::Add(static_cast<SingletonBase*>(created))) {
                if (_instance == created) _instance = nullptr;
                delete created;
                return nullptr;
            }
        }
        return _instance;
    }
    static T* Instance() { return GetInstance(); }

    static void DestroyInstance() {
        if (_instance != nullptr) SingletonManager::Remove(static_cast<SingletonBase*>(_instance));
    }

    void InternalUninitialize() override {
        if (_instance == this) _instance = nullptr;
        delete this;
    }

private:
    inline static T* _instance = nullptr;
};

// An engine-hosted singleton: class ResMgr : public MonoSingleton<ResMgr> { ... }.
template <class T>
class MonoSingleton : public MonoSingletonBase {
public:
    // The component is still alive, not only remembered.
    static bool IsValidate() {
        T* live = _instance.Get();
        return live != nullptr && !live->IsDestroying();
    }

    static T* GetInstance() {
        if (IsValidate()) return _instance.Get();
        _instance.Reset();
        engine::GameObject* host = SingletonManager::MonoSingletonGo();
        if (host == nullptr) return nullptr;
        T* created = host->AddComponent<T>();
        _instance = created;  // visible to its own Initialize
        if (!SingletonManager::Add(static_cast<MonoSingletonBase*>(created))) {
            if (_instance.Get() == created) _instance.Reset();
            engine::Object::DestroyImmediate(created);
            return nullptr;
        }
        return _instance.Get();
    }
    static T* Instance() { return GetInstance(); }

    static void DestroyInstance() {
        if (T* live = _instance.Get()) SingletonManager::Remove(static_cast<MonoSingletonBase*>(live));
        _instance.Reset();
    }

    void InternalUninitialize() override {
        if (_instance.Get() == this) _instance.Reset();
        engine::Object::DestroyImmediate(this);
    }

protected:
    void ForgetInstance() override {
        if (_instance.Get() == this) _instance.Reset();
    }

private:
    inline static engine::Ref<T> _instance;
};

}  // namespace fw
