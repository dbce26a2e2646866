#pragma once
// Process-wide managers created on first access and torn down explicitly, in a fixed order,
// by the boot code. SingletonManager remembers every live one so that whatever is still
// alive at exit goes down in reverse order of creation.

#include <vector>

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

class MonoSingletonBase;

class SingletonManager {
public:
    static bool Add(SingletonBase* instance);
    static void Remove(SingletonBase* instance);
    static bool Add(MonoSingletonBase* instance);
    static void Remove(MonoSingletonBase* instance);
    // Tears down every live singleton, plain ones last to first, then engine-hosted ones,
    // then the shared host object.
    static void Clear();

    // In order of successful creation.
    static const std::vector<SingletonBase*>& Singletons() { return PlainList(); }
    static const std::vector<MonoSingletonBase*>& MonoSingletons() { return MonoList(); }

private:
    static std::vector<SingletonBase*>& PlainList();
    static std::vector<MonoSingletonBase*>& MonoList();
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

}  // namespace fw
