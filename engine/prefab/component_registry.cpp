/*
 * Keeps the table of component kinds and does the lookups and fault reports that reading and
 * writing a prefab need. Reading finds a kind by name, while writing finds it by the exact class
 * of a live component. A reference has its shape checked when it is read but is looked up only in
 * RunDeferred, since it may point to an object that is built later.
 */
#include "engine/prefab/component_registry.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/prefab/prefab_link.h"
#include "engine/prefab/ui_view_link.h"

namespace engine::prefab {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Without alpha digits the colour is opaque. "#FF8000" gives 255 at i = 0, 128 at i = 2 and 0 at i
// = 4, then the loop ends because 7 < 7 fails. out is written only on success.
bool ParseHexColor(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexDigit(text[i + 1]);
        int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = hi * 16 + lo;
    }
    out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// ---- read context --------------------------------------------------------------------------

void PrefabReadContext::Fault(std::string_view message) {
    ++_faultCount;
    std::string line = _source;
    line += ": ";
    line += _place;
    line += ": ";
    line += message;
    Console::Error(line);
    if (_faults) _faults->push_back(std::move(line));
}

// The node's address is the key, so the document must not move or change while the table is in
// use. A null result is kept too, and make does not run again for that node.
std::shared_ptr<const void> PrefabReadContext::Memo(const Json& node, const MemoMake& make) {
    if (!_memo) return make();
    auto [it, added] = _memo->try_emplace(&node);
    if (added) it->second = make();
    return it->second;
}

void PrefabReadContext::Defer(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }

void PrefabReadContext::RunDeferred() {
    // A deferred step may defer again; index loop so the list can grow.
    for (size_t i = 0; i < _deferred.size(); ++i) {
        // Moved out before the call: a step that defers another may make the vector reallocate,
        // which would move the function while it runs.
        auto fn = std::move(_deferred[i]);
        fn();
    }
    _deferred.clear();
}

GameObject* PrefabReadContext::FindObject(std::string_view path) const {
    if (!_root) return nullptr;
    if (path.empty() || path == ".") return _root;
    return _root->FindChild(path);
}

// The result tells only whether the JSON has the right shape. A missing object or component
// becomes a fault later, so whatever assign writes to must live until RunDeferred.
bool PrefabReadContext::ReadReference(const Json& j, std::function<void(GameObject*, Component*)> assign) {
    if (j.is_null()) {
        assign(nullptr, nullptr);
        return true;
    }
    if (!j.is_object()) return false;
    auto objIt = j.find("object");
    if (objIt == j.end() || !objIt->is_string()) return false;
    std::string path = objIt->get<std::string>();
    std::string kind;
    if (auto compIt = j.find("component"); compIt != j.end()) {
        if (!compIt->is_string()) return false;
        kind = compIt->get<std::string>();
    }
    // Copied now because the loader has moved on to other objects when the step runs, and a fault
    // must still name this spot.
    std::string place = _place;
    GameObject* current = _current;
    Defer([this, path, kind, place, current, assign = std::move(assign)]() {
        std::string saved = _place;
        GameObject* savedCurrent = _current;
        _place = place;
        _current = current;
        GameObject* go = FindObject(path);
        Component* comp = nullptr;
        if (!go) {
            Fault("bad reference: no object \"" + path + "\"");
        } else if (!kind.empty()) {
            const ComponentKind* k = ComponentRegistry::Instance().Find(kind);
            if (!k) {
                Fault("bad reference: unknown component kind \"" + kind + "\"");
                // Cleared too, so that the callback sees "none" and does not search the object for
                // a component itself.
                go = nullptr;
            } else if (!(comp = ComponentRegistry::Instance().GetComponent(go, kind))) {
                Fault("bad reference: \"" + path + "\" has no " + kind);
                go = nullptr;
            }
        }
        assign(go, comp);
        _place = saved;
        _current = savedCurrent;
    });
    return true;
}

// ---- write context -------------------------------------------------------------------------

bool PrefabWriteContext::PathOf(const GameObject* go, std::string& out) const {
    out.clear();
    if (!go || !_root) return false;
    std::vector<const GameObject*> chain;
    for (const GameObject* o = go; o && o != _root; o = o->Parent()) chain.push_back(o);
    // The walk stops at the root or runs out of parents, and the last link tells which. For B
    // under A under the root the chain is B, A, and read backwards it gives "A/B". The root itself
    // gives "" and true.
    if (go != _root && (chain.empty() || chain.back()->Parent() != _root)) return false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->Name();
    }
    return true;
}

Json PrefabWriteContext::Reference(const GameObject* go, const Component* comp) {
    std::string path;
    if (!PathOf(go, path)) {
        Fault("reference outside the hierarchy dropped");
        return nullptr;
    }
    Json j = Json::object();
    j["object"] = path;
    if (comp) {
        const ComponentKind* kind = ComponentRegistry::Instance().KindOf(*comp);
        if (!kind) {
            Fault("reference to an unregistered component dropped");
            return nullptr;
        }
        j["component"] = kind->Name;
    }
    return j;
}

// ---- registry ------------------------------------------------------------------------------

const PropertyDesc* ComponentKind::FindProperty(std::string_view name) const {
    for (const auto& p : Properties) {
        if (p.Name == name) return &p;
    }
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry instance;
    return instance;
}

// Passes itself on, because calling Instance() from here would re-enter the initialisation of its
// own static.
ComponentRegistry::ComponentRegistry() {
    // The element tables belong to this layer, so they are always known.
    RegisterPrefabLink(*this);
    RegisterUIViewLink(*this);
}

ComponentKind* ComponentRegistry::Insert(std::unique_ptr<ComponentKind> kind) {
    ComponentKind* raw = kind.get();
    auto it = _byName.find(raw->Name);
    if (it != _byName.end()) {
        // The next line destroys the old kind. Its type entry goes first, or _byType would keep a
        // dangling pointer when the new class differs.
        _byType.erase(it->second->Type);
        it->second = std::move(kind);
    } else {
        _byName.emplace(raw->Name, std::move(kind));
    }
    _byType[raw->Type] = raw;
    return raw;
}

const ComponentKind* ComponentRegistry::Find(std::string_view name) const {
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second.get();
}

const ComponentKind* ComponentRegistry::KindOf(const Component& c) const {
    // typeid gives the class the object really has, so a class derived from a registered one is
    // not found here, though Is would accept it.
    auto it = _byType.find(typeid(c));
    return it == _byType.end() ? nullptr : it->second;
}

Component* ComponentRegistry::GetComponent(const GameObject* go, std::string_view kindName) const {
    const ComponentKind* kind = go ? Find(kindName) : nullptr;
    if (!kind) return nullptr;
    for (int i = 0; i < go->ComponentCount(); ++i) {
        Component* c = go->GetComponentAt(i);
        if (c && !c->IsDestroying() && kind->Is(*c)) return c;
    }
    return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, kind] : _byName) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine::prefab
