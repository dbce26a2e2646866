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
    instance->SingletonState = 3;
    instance->Uninitialize();
    instance->SingletonState = 0;
    instance->InternalUninitialize();  // last: a plain singleton frees itself here
}

}  // namespace

bool SingletonManager::Add(SingletonBase* instance) {
    if (instance == nullptr || Contains(PlainList(), instance)) return false;
    instance->SingletonState = 1;
    if (!instance->Initialize()) {
        instance->SingletonState = 0;
        return false;
    }
    instance->SingletonState = 2;
    PlainList().push_back(instance);
    return true;
}

void SingletonManager::Remove(SingletonBase* instance) {
    // A destroy from inside its own teardown must not run the teardown twice.
    if (instance == nullptr || instance->SingletonState == 3) return;
    Erase(PlainList(), instance);
    TearDown(instance);
}

void SingletonManager::Clear() {
    // Taken one at a time from the back: a teardown may destroy, or even create, others.
    auto& plain = PlainList();
    while (!plain.empty()) {
        SingletonBase* last = plain.back();
        plain.pop_back();
        TearDown(last);
    }
}

}  // namespace fw
