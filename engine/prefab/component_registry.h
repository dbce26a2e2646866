#pragma once
// The kinds of component a prefab file may name, each with the properties it reads and writes.
//
// Every layer that owns components registers them once at start, before the first prefab is
// loaded, from an explicit function of its own (static initialisers in static libraries get
// dropped by the linker). For example, in engine/render:
//
//   void RegisterRenderPrefabComponents() {
//       auto& reg = engine::prefab::ComponentRegistry::Instance();
//       reg.Register<SpriteRenderer>("SpriteRenderer")
//           .Field("Color", &SpriteRenderer::Color)              // a public field
//           .Property<int>("SortingOrder",                        // an accessor pair
//                          [](const SpriteRenderer& s) { return s.SortingOrder(); },
//                          [](SpriteRenderer& s, const int& v) { s.SetSortingOrder(v); })
//           .Field("Mask", &SpriteRenderer::Mask);                // Ref<SpriteMask>: a reference
//   }
//
// Field and Property take any type with a PrefabValue (prefab_value.h), Ref<Component kinds>,
// Ref<GameObject> and std::vector of those. Raw() takes JSON as it stands for anything else.
// Registering a name twice replaces the earlier kind (the last registration wins).
// A property may be marked Required(): a prefab that leaves it out is reported.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/prefab/prefab_value.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace engine::prefab {

// What a property setter can ask for while a prefab is being instantiated.
class PrefabReadContext {
public:
    // Reports a fault at the current place in the file ("<file>: <object path>: <message>").
    void Fault(std::string_view message);
    // The object whose components are being read, and the prefab root.
    GameObject* Current() const { return _current; }
    GameObject* Root() const { return _root; }
    // Runs after the whole hierarchy exists (references to later objects).
    void Defer(std::function<void()> fn);
    // The object at a path relative to the root ("" or "." is the root); nullptr if none.
    GameObject* FindObject(std::string_view path) const;
    // Parses {"object": path, "component": kind} now; resolution happens in a deferred step.
    // The callback gets the object and (if a kind was named) the component, or nullptrs after
    // a fault. A JSON null is a valid "none" reference.
    bool ReadReference(const Json& j, std::function<void(GameObject*, Component*)> assign);
    // What make builds from a node of the prefab's document, built once per parsed prefab and
    // shared by every instance after (immutable data such as animation clips). Without a
    // prefab behind the read, make runs every time.
    using MemoMake = std::function<std::shared_ptr<const void>()>;
    std::shared_ptr<const void> Memo(const Json& node, const MemoMake& make);

    // Used by the loader.
    void SetPlace(std::string place) { _place = std::move(place); }
    const std::string& Place() const { return _place; }
    void SetCurrent(GameObject* go) { _current = go; }
    void SetRoot(GameObject* root) { _root = root; }
    void SetSource(std::string source) { _source = std::move(source); }
    void SetFaultSink(std::vector<std::string>* sink) { _faults = sink; }
    using MemoTable = std::unordered_map<const Json*, std::shared_ptr<const void>>;
    void SetMemo(MemoTable* memo) { _memo = memo; }
    void RunDeferred();
    int FaultCount() const { return _faultCount; }

private:
    std::string _source;
    std::string _place;
    GameObject* _root = nullptr;
    GameObject* _current = nullptr;
    std::vector<std::string>* _faults = nullptr;
    MemoTable* _memo = nullptr;
    std::vector<std::function<void()>> _deferred;
    int _faultCount = 0;
};

// What a property getter can ask for while a hierarchy is being written back.
class PrefabWriteContext {
public:
    explicit PrefabWriteContext(const GameObject* root) : _root(root) {}
    // Path of an object relative to the root, or nullopt-like "" plus false when outside it.
    bool PathOf(const GameObject* go, std::string& out) const;
    // A reference value for an object and (optionally) one of its components; null when none
    // or when it lies outside the hierarchy being written.
    Json Reference(const GameObject* go, const Component* comp);
    void Fault(std::string message) { Faults.push_back(std::move(message)); }
    std::vector<std::string> Faults;

private:
    const GameObject* _root;
};

template <class U>
struct PrefabValue<Ref<U>> {
    static bool Read(const Json& j, Ref<U>& out, PrefabReadContext& ctx) {
        return ctx.ReadReference(j, [&out, &ctx](GameObject* go, Component* comp) {
            if constexpr (std::is_same_v<U, GameObject>) {
                (void)comp;
                out = go;
            } else {
                U* typed = comp ? dynamic_cast<U*>(comp) : (go ? go->GetComponent<U>() : nullptr);
                if (go && !typed) ctx.Fault("referenced component is of another kind");
                out = typed;
            }
        });
    }
    static Json Write(const Ref<U>& v, PrefabWriteContext& ctx) {
        U* p = v.Get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<U, GameObject>) {
            return ctx.Reference(p, nullptr);
        } else {
            return ctx.Reference(p->GetGameObject(), p);
        }
    }
};

struct PropertyDesc {
    std::string Name;
    bool Required = false;
    // false when the value has the wrong shape (the loader reports it).
    std::function<bool(Component&, const Json&, PrefabReadContext&)> Set;
    std::function<Json(const Component&, PrefabWriteContext&)> Get;
};

struct ComponentKind {
    std::string Name;
    std::type_index Type = typeid(void);
    std::function<Component*(GameObject&)> Add;
    // The component is of this kind or derives from it.
    std::function<bool(const Component&)> Is;
    std::vector<PropertyDesc> Properties;

    const PropertyDesc* FindProperty(std::string_view name) const;
};

template <class T>
class ComponentKindBuilder {
public:
    explicit ComponentKindBuilder(ComponentKind* kind) : _kind(kind) {}

    template <class V>
    ComponentKindBuilder& Field(std::string name, V T::*member) {
        PropertyDesc p;
        p.Name = std::move(name);
        p.Set = [member](Component& c, const Json& j, PrefabReadContext& ctx) {
            return PrefabValue<V>::Read(j, static_cast<T&>(c).*member, ctx);
        };
        p.Get = [member](const Component& c, PrefabWriteContext& ctx) {
            return PrefabValue<V>::Write(static_cast<const T&>(c).*member, ctx);
        };
        _kind->Properties.push_back(std::move(p));
        return *this;
    }

    template <class V>
    ComponentKindBuilder& Property(std::string name, std::function<V(const T&)> get,
                                   std::function<void(T&, const V&)> set) {
        PropertyDesc p;
        p.Name = std::move(name);
        p.Set = [set](Component& c, const Json& j, PrefabReadContext& ctx) {
            V value = {};
            if (!PrefabValue<V>::Read(j, value, ctx)) return false;
            set(static_cast<T&>(c), value);
            return true;
        };
        p.Get = [get](const Component& c, PrefabWriteContext& ctx) {
            return PrefabValue<V>::Write(get(static_cast<const T&>(c)), ctx);
        };
        _kind->Properties.push_back(std::move(p));
        return *this;
    }

    ComponentKindBuilder& Raw(std::string name, std::function<bool(T&, const Json&, PrefabReadContext&)> set,
                              std::function<Json(const T&, PrefabWriteContext&)> get) {
        PropertyDesc p;
        p.Name = std::move(name);
        p.Set = [set](Component& c, const Json& j, PrefabReadContext& ctx) {
            return set(static_cast<T&>(c), j, ctx);
        };
        p.Get = [get](const Component& c, PrefabWriteContext& ctx) {
            return get(static_cast<const T&>(c), ctx);
        };
        _kind->Properties.push_back(std::move(p));
        return *this;
    }

    // Marks the last added property as one every prefab must give.
    ComponentKindBuilder& Required() {
        if (!_kind->Properties.empty()) _kind->Properties.back().Required = true;
        return *this;
    }

private:
    ComponentKind* _kind;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    template <class T>
    ComponentKindBuilder<T> Register(std::string name) {
        auto kind = std::make_unique<ComponentKind>();
        kind->Name = std::move(name);
        kind->Type = typeid(T);
        kind->Add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
        kind->Is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return ComponentKindBuilder<T>(Insert(std::move(kind)));
    }

    const ComponentKind* Find(std::string_view name) const;
    // The kind registered for exactly this component's class; nullptr when unregistered.
    const ComponentKind* KindOf(const Component& c) const;
    // The first component on the object of the named kind (or a class derived from it).
    Component* GetComponent(const GameObject* go, std::string_view kindName) const;
    std::vector<std::string> Names() const;

private:
    ComponentRegistry();
    ComponentKind* Insert(std::unique_ptr<ComponentKind> kind);

    std::unordered_map<std::string, std::unique_ptr<ComponentKind>> _byName;
    std::unordered_map<std::type_index, ComponentKind*> _byType;
};

}  // namespace engine::prefab
