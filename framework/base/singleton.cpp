#include "framework/base/singleton.h"

#include <algorithm>

namespace fw {

// Function-local so that a singleton touched during static start-up finds its list.
std::vector<SingletonBase*>& SingletonManager::PlainList() {
    static std::vector<SingletonBase*> list = [] {
        std::vector<SingletonBase*> l;
        l.reserve(8);
        return l;
    }();
    return list;
}

std::vector<MonoSingletonBase*>& SingletonManager::MonoList() {
    static std::vector<MonoSingletonBase*> list = [] {
        std::vector<MonoSingletonBase*> l;
        l.reserve(8);
        return l;
    }();
    return list;
}

namespace {

template <class List, class Item>
bool Contains(const List& list, Item* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class List, class Item>
void Erase(List& list, Item* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// The shared teardown: the instance must no longer be listed.
template <class Item>
void TearDown(Item* instance) {
    SingletonManager::Notify(false, typeid(*instance));
    instance->SingletonState = 3;
    instance->Uninitialize();
    instance->SingletonState = 0;
    instance->InternalUninitialize();  // last: a plain singleton frees itself here
}

// Both flavours register the same way: initialised first, listed only when it accepted.
template <class List, class Item>
bool AddTo(List& list, Item* instance) {
    if (instance == nullptr || Contains(list, instance)) return false;
    instance->SingletonState = 1;
    if (!instance->Initialize()) {
        instance->SingletonState = 0;
        return false;
    }
    instance->SingletonState = 2;
    list.push_back(instance);
    SingletonManager::Notify(true, typeid(*instance));
    return true;
}

template <class List, class Item>
void RemoveFrom(List& list, Item* instance) {
    // A destroy from inside its own teardown must not run the teardown twice.
    if (instance == nullptr || instance->SingletonState == 3) return;
    Erase(list, instance);
    TearDown(instance);
}

}  // namespace

bool SingletonManager::Add(SingletonBase* instance) { return AddTo(PlainList(), instance); }

void SingletonManager::Remove(SingletonBase* instance) { RemoveFrom(PlainList(), instance); }

void SingletonManager::Clear() {
    // Taken one at a time from the back: a teardown may destroy, or even create, others.
    // A hosted manager that logs on its way out may bring the logger back: go round again
    // until both lists stay empty.
    auto& plain = PlainList();
    auto& mono = MonoList();
    while (!plain.empty() || !mono.empty()) {
        while (!plain.empty()) {
            SingletonBase* last = plain.back();
            plain.pop_back();
            TearDown(last);
        }
        while (!mono.empty()) {
            MonoSingletonBase* last = mono.back();
            mono.pop_back();
            TearDown(last);
        }
    }
    engine::Ref<engine::GameObject>& host = HostRef();
    if (engine::GameObject* go = host.Get()) engine::Object::DestroyImmediate(go);
    host.Reset();
}

engine::Ref<engine::GameObject>& SingletonManager::HostRef() {
    static engine::Ref<engine::GameObject> host;
    return host;
}

engine::GameObject* SingletonManager::MonoSingletonGo() {
    engine::Ref<engine::GameObject>& host = HostRef();
    if (host && !host->IsDestroying()) return host.Get();
    engine::GameObject* created = engine::GameObject::Create("MonoSingleton");
    engine::Object::DontDestroyOnLoad(created);
    host = created;
    return created;
}

bool SingletonManager::Add(MonoSingletonBase* instance) { return AddTo(MonoList(), instance); }

void SingletonManager::Remove(MonoSingletonBase* instance) { RemoveFrom(MonoList(), instance); }

void MonoSingletonBase::OnDestroy() {
    if (SingletonState != 2) return;  // our own teardown, or never registered
    auto& list = SingletonManager::MonoList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    SingletonManager::Notify(false, typeid(*this));
    SingletonState = 3;
    Uninitialize();
    SingletonState = 0;
    ForgetInstance();
}

}  // namespace fw
