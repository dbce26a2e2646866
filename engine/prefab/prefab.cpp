/*
 * Turns a parsed JSON document into a hierarchy of game objects, and a live hierarchy back into
 * JSON. Instantiate builds depth first under an inactive root, then runs the deferred references,
 * and only then may activate the root, so components wake with their properties and references in
 * place. The read context carries the current place and object through the recursion, and each
 * fault is reported against that place while loading goes on. WriteObject mirrors the reader and
 * leaves out values that the reader treats as optional.
 */
#include "engine/prefab/prefab.h"

#include "engine/core/console.h"
#include "engine/prefab/component_registry.h"
#include "engine/scene/rect_transform.h"

namespace engine::prefab {

namespace {

using engine::json::Json;

// Reads one optional value of an object node; reports a wrong shape.
template <class T>
bool ReadKey(const Json& node, const char* key, T& out, PrefabReadContext& ctx) {
    // A missing key is no fault, a bad value is. Both give false, so a caller that tests the
    // result leaves the object's own value alone.
    auto it = node.find(key);
    if (it == node.end()) return false;
    if (!PrefabValue<T>::Read(*it, out, ctx)) {
        ctx.Fault(std::string("bad value for \"") + key + "\"");
        return false;
    }
    return true;
}

class Builder {
public:
    explicit Builder(PrefabReadContext& ctx) : _ctx(ctx) {}

    // place is the path of the parent, empty for the root: "Wnd" with a child "Icon" gives
    // "Wnd/Icon". The object's own components are read before its children, because each child's
    // Build changes the current object and place and does not put them back.
    GameObject* Build(const Json& node, GameObject* parent, const std::string& place, bool isRoot) {
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (it->is_string()) {
                name = it->get<std::string>();
            } else {
                // The object has no usable name yet, so the fault is reported at the parent's
                // path.
                _ctx.SetPlace(place);
                _ctx.Fault("\"name\" is not a string");
            }
        }
        std::string here = place.empty() ? name : place + "/" + name;
        _ctx.SetPlace(here);

        GameObject* go = GameObject::Create(name, parent);
        bool active = true;
        ReadKey(node, "active", active, _ctx);
        if (isRoot) {
            // Nothing may wake before every property is in place.
            go->SetActive(false);
            _ctx.SetRoot(go);
            // The file's flag is set aside for Instantiate, which applies it once the references
            // are resolved.
            _rootActive = active;
        } else {
            // A child can take its flag at once, as the inactive root above keeps it from waking.
            go->SetActive(active);
        }
        _ctx.SetCurrent(go);

        ReadPlacement(node, *go);
        ReadComponents(node, *go, here);

        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) {
                _ctx.SetPlace(here);
                _ctx.Fault("\"children\" is not a list");
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    const Json& child = (*it)[i];
                    if (!child.is_object()) {
                        _ctx.SetPlace(here + "/children[" + std::to_string(i) + "]");
                        _ctx.Fault("child is not an object");
                        continue;
                    }
                    Build(child, go, here, false);
                }
            }
        }
        return go;
    }

    bool RootActive() const { return _rootActive; }

private:
    // "rect" is read before "transform", so if a node has both, the position, rotation and scale
    // of "transform" are set last. The variables are reused from key to key, which works because a
    // setter runs only when its own ReadKey succeeded.
    void ReadPlacement(const Json& node, GameObject& go) {
        Transform* tf = go.GetTransform();
        auto rectIt = node.find("rect");
        if (rectIt != node.end() && rectIt->is_object()) {
            const Json& r = *rectIt;
            auto* rt = go.AddComponent<RectTransform>();
            Vector2 v;
            if (ReadKey(r, "anchorMin", v, _ctx)) rt->SetAnchorMin(v);
            if (ReadKey(r, "anchorMax", v, _ctx)) rt->SetAnchorMax(v);
            if (ReadKey(r, "pivot", v, _ctx)) rt->SetPivot(v);
            if (ReadKey(r, "sizeDelta", v, _ctx)) rt->SetSizeDelta(v);
            if (ReadKey(r, "anchoredPosition", v, _ctx)) rt->SetAnchoredPosition(v);
            float z = 0.0f;
            if (ReadKey(r, "z", z, _ctx)) {
                // Only z is replaced; x and y are read back so that the placement set above is
                // kept.
                Vector3 p = tf->LocalPosition();
                tf->SetLocalPosition({p.x, p.y, z});
            }
            Vector3 e;
            if (ReadKey(r, "rotation", e, _ctx)) tf->SetLocalEulerAngles(e);
            if (ReadKey(r, "scale", e, _ctx)) tf->SetLocalScale(e);
        } else if (rectIt != node.end()) {
            _ctx.Fault("\"rect\" is not an object");
        }
        auto tfIt = node.find("transform");
        if (tfIt != node.end() && tfIt->is_object()) {
            const Json& t = *tfIt;
            Vector3 v;
            if (ReadKey(t, "position", v, _ctx)) tf->SetLocalPosition(v);
            if (ReadKey(t, "rotation", v, _ctx)) tf->SetLocalEulerAngles(v);
            if (ReadKey(t, "scale", v, _ctx)) tf->SetLocalScale(v);
        } else if (tfIt != node.end()) {
            _ctx.Fault("\"transform\" is not an object");
        }
    }

    void ReadComponents(const Json& node, GameObject& go, const std::string& here) {
        auto it = node.find("components");
        if (it == node.end()) return;
        if (!it->is_array()) {
            _ctx.SetPlace(here);
            _ctx.Fault("\"components\" is not a list");
            return;
        }
        auto& registry = ComponentRegistry::Instance();
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            std::string place = here + ".components[" + std::to_string(i) + "]";
            _ctx.SetPlace(place);
            auto typeIt = c.is_object() ? c.find("type") : c.end();
            // The tests run in this order so that typeIt is followed only when it points at a
            // value.
            if (!c.is_object() || typeIt == c.end() || !typeIt->is_string()) {
                _ctx.Fault("component without a \"type\"");
                continue;
            }
            const std::string& type = typeIt->get_ref<const std::string&>();
            const ComponentKind* kind = registry.Find(type);
            if (!kind) {
                _ctx.Fault("unknown component \"" + type + "\"");
                continue;
            }
            place = here + "." + type;
            // A RectTransform given as a component joins the one "rect" may have made.
            Component* comp = nullptr;
            if (kind->Type == typeid(RectTransform)) comp = go.GetComponent<RectTransform>();
            if (!comp) comp = kind->Add(go);
            // Properties are set in the order the JSON object yields its keys, not the order of
            // registration, so a setter cannot count on another having run before it.
            for (auto p = c.begin(); p != c.end(); ++p) {
                if (p.key() == "type") continue;
                // Set before the setter runs because ReadReference copies the place: a reference
                // that fails later is still reported as, say, "Wnd/Icon.Image.Mask".
                _ctx.SetPlace(place + "." + p.key());
                const PropertyDesc* prop = kind->FindProperty(p.key());
                if (!prop) {
                    _ctx.Fault("unknown property");
                    continue;
                }
                if (!prop->Set(*comp, p.value(), _ctx)) _ctx.Fault("bad value");
            }
            // Looks only at whether the key is there. A required property with a bad value has had
            // its fault above and is not reported again as missing.
            for (const auto& prop : kind->Properties) {
                if (prop.Required && !c.contains(prop.Name)) {
                    _ctx.SetPlace(place + "." + prop.Name);
                    _ctx.Fault("missing property");
                }
            }
        }
    }

    PrefabReadContext& _ctx;
    bool _rootActive = true;
};

Json WriteObject(const GameObject& go, PrefabWriteContext& ctx) {
    Json node = Json::object();
    node["name"] = go.Name();
    // Written only when false, since Build takes a missing "active" as true.
    if (!go.ActiveSelf()) node["active"] = false;
    const Transform* tf = go.GetTransform();
    const RectTransform* rt = tf->GetRectTransform();
    if (rt) {
        // The five layout values are written every time, while z, rotation and scale appear only
        // when they differ from 0, zero and one.
        Json r = Json::object();
        r["anchorMin"] = PrefabValue<Vector2>::Write(rt->AnchorMin(), ctx);
        r["anchorMax"] = PrefabValue<Vector2>::Write(rt->AnchorMax(), ctx);
        r["pivot"] = PrefabValue<Vector2>::Write(rt->Pivot(), ctx);
        r["sizeDelta"] = PrefabValue<Vector2>::Write(rt->SizeDelta(), ctx);
        r["anchoredPosition"] = PrefabValue<Vector2>::Write(rt->AnchoredPosition(), ctx);
        if (tf->LocalPosition().z != 0.0f) r["z"] = tf->LocalPosition().z;
        if (!(tf->LocalEulerAngles() == Vector3::Zero()))
            r["rotation"] = PrefabValue<Vector3>::Write(tf->LocalEulerAngles(), ctx);
        if (!(tf->LocalScale() == Vector3::One()))
            r["scale"] = PrefabValue<Vector3>::Write(tf->LocalScale(), ctx);
        node["rect"] = std::move(r);
    } else {
        Json t = Json::object();
        if (!(tf->LocalPosition() == Vector3::Zero()))
            t["position"] = PrefabValue<Vector3>::Write(tf->LocalPosition(), ctx);
        if (!(tf->LocalEulerAngles() == Vector3::Zero()))
            t["rotation"] = PrefabValue<Vector3>::Write(tf->LocalEulerAngles(), ctx);
        if (!(tf->LocalScale() == Vector3::One()))
            t["scale"] = PrefabValue<Vector3>::Write(tf->LocalScale(), ctx);
        if (!t.empty()) node["transform"] = std::move(t);
    }
    Json comps = Json::array();
    auto& registry = ComponentRegistry::Instance();
    for (int i = 0; i < go.ComponentCount(); ++i) {
        const Component* c = go.GetComponentAt(i);
        // The RectTransform has gone out as "rect" already; listing it here too would write it
        // twice.
        if (!c || c->IsDestroying() || c == rt) continue;
        // The lookup needs the exact class, so an unregistered class derived from a registered one
        // is left out with a fault instead of being written as its base.
        const ComponentKind* kind = registry.KindOf(*c);
        if (!kind) {
            ctx.Fault(go.Name() + ": unregistered component left out");
            continue;
        }
        Json cj = Json::object();
        cj["type"] = kind->Name;
        for (const auto& prop : kind->Properties) cj[prop.Name] = prop.Get(*c, ctx);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) node["components"] = std::move(comps);
    if (go.ChildCount() > 0) {
        Json children = Json::array();
        for (int i = 0; i < go.ChildCount(); ++i) {
            const GameObject* child = go.GetChild(i);
            if (child && !child->IsDestroying()) children.push_back(WriteObject(*child, ctx));
        }
        node["children"] = std::move(children);
    }
    return node;
}

}  // namespace

std::shared_ptr<Prefab> Prefab::Parse(std::string_view text, std::string source,
                                      std::vector<std::string>* faults) {
    // The last argument turns exceptions off, so bad text comes back as a discarded value, which
    // is tested next.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        std::string line = source + ": " + (doc.is_discarded() ? "invalid JSON" : "the top is not an object");
        Console::Error(line);
        if (faults) faults->push_back(std::move(line));
        return nullptr;
    }
    // Only the syntax and the top have been checked so far. Faults deeper in the document appear
    // at each Instantiate.
    return FromJson(std::move(doc), std::move(source));
}

std::shared_ptr<Prefab> Prefab::FromJson(engine::json::Json doc, std::string source) {
    auto p = std::make_shared<Prefab>();
    p->_doc = std::move(doc);
    p->_source = std::move(source);
    return p;
}

GameObject* Prefab::Instantiate(GameObject* parent, bool activate, std::vector<std::string>* faults) const {
    PrefabReadContext ctx;
    ctx.SetSource(_source);
    ctx.SetFaultSink(faults);
    // The table belongs to the prefab, not to this call, so a later instance finds what an earlier
    // one built.
    ctx.SetMemo(&_memo);
    Builder builder(ctx);
    GameObject* root = builder.Build(_doc, parent, "", true);
    // Must come after Build, when every path can be found, and before activation, so that no
    // component wakes with an unresolved reference.
    ctx.RunDeferred();
    // Both flags must agree: a file with "active": false stays inactive even when the caller asks
    // for activation.
    if (activate && builder.RootActive()) root->SetActive(true);
    return root;
}

engine::json::Json Prefab::Serialize(const GameObject* root, std::vector<std::string>* faults) {
    if (!root) return nullptr;
    PrefabWriteContext ctx(root);
    Json doc = WriteObject(*root, ctx);
    // Added after what the list already holds, so one list can collect the faults of several
    // calls.
    if (faults) faults->insert(faults->end(), ctx.Faults.begin(), ctx.Faults.end());
    return doc;
}

}  // namespace engine::prefab
