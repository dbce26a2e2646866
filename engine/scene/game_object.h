#pragma once
// A named node of the scene: active flag, parent and children, one Transform and any number of
// components. Objects are owned by their parent (roots by the Scene); hold a Ref<> across frames.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    ~GameObject() override;

    // A new active object under parent (nullptr: a root of Scene::Current(), or of the parent's scene).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // An active object of the current scene, by name or by a path "Root/child/grandchild".
    static GameObject* Find(std::string_view nameOrPath);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Scene* GetScene() const { return _scene; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    Transform* GetTransform() { return &_transform; }
    const Transform* GetTransform() const { return &_transform; }

    GameObject* Parent() const { return _parent; }
    // nullptr moves the object to the scene root. worldPositionStays keeps its world placement
    // (the local values change); otherwise the local values are kept. Cycles are refused.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    GameObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const GameObject* ancestor) const;
    // Child by name, or a path of names "a/b/c"; inactive objects included.
    GameObject* FindChild(std::string_view path) const;
    // First descendant (depth first) with that name; inactive objects included.
    GameObject* FindInDescendants(std::string_view name) const;
    GameObject* Root();

    bool KeptAcrossScenes() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto comp = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = comp.get();
        AttachComponent(std::move(comp));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (c->_destroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (c->_destroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Self first, then children depth first; inactive objects skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : _children) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents(out);
        for (const auto& child : _children) child->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // Self first, then the parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    int ComponentCount() const { return static_cast<int>(_components.size()); }
    Component* GetComponentAt(int index) const;

protected:
    void DoDestroy(bool immediate) override;
    void DoDontDestroyOnLoad() override;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject(std::string name, Scene* scene);
    void AttachComponent(std::unique_ptr<Component> comp);
    void UpdateActiveInHierarchy(bool parentActive);
    void ComponentBecameActive(Component* c);
    void ComponentBecameInactive(Component* c);
    void MarkTearingDown();
    void RunDisable();
    void RunDestroyHooks();
    std::unique_ptr<GameObject> DetachFromParent();
    void RemoveDestroyedComponent(Component* c);

    std::string _name;
    Scene* _scene;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Transform _transform;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _keep = false;
    bool _tearingDown = false;  // DestroyImmediate is running its hooks
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject ? _gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject ? _gameObject->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent() const {
    return _gameObject ? _gameObject->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
