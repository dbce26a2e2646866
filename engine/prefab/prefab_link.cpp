/*
 * Gives access by index to the components a prefab author listed, and registers how that list is
 * read and written. Reading sizes the list first and fills the slots when the deferred references
 * are resolved, so they are empty until then.
 */
#include "engine/prefab/prefab_link.h"

#include "engine/prefab/component_registry.h"

namespace engine {

Component* PrefabLink::GetCacheComponent(int index, const std::string& typeName) const {
    (void)typeName;
    return GetCacheComponent(index);
}

// An index out of range and an empty slot both end as nullptr.
GameObject* PrefabLink::GetCacheGameObject(int index) const {
    Component* c = GetCacheComponent(index);
    return c ? c->GetGameObject() : nullptr;
}

Transform* PrefabLink::GetCacheTransform(int index) const {
    Component* c = GetCacheComponent(index);
    return c ? c->GetTransform() : nullptr;
}

}  // namespace engine

namespace engine::prefab {

void RegisterPrefabLink(ComponentRegistry& registry) {
    registry.Register<PrefabLink>("PrefabLink")
        .Raw(
            "Elements",
            [](PrefabLink& link, const Json& j, PrefabReadContext& ctx) {
                if (!j.is_array()) return false;
                link.Elements.assign(j.size(), PrefabElement{});
                bool ok = true;
                for (size_t i = 0; i < j.size(); ++i) {
                    const Json& e = j[i];
                    // A JSON null skips this block and is accepted below as an empty slot.
                    if (e.is_object()) {
                        if (auto n = e.find("name"); n != e.end() && n->is_string())
                            link.Elements[i].Name = n->get<std::string>();
                        if (!e.contains("component")) {
                            ctx.Fault("element " + std::to_string(i) + " names no component");
                            // The slot stays empty but keeps its index, so later elements do not
                            // shift. ok stays true because the fault is already reported.
                            continue;
                        }
                    }
                    // The table's storage is sized up front, so the element stays put until resolved.
                    PrefabElement* slot = &link.Elements[i];
                    if (!ctx.ReadReference(e, [slot](GameObject*, Component* c) { slot->Component = c; })) {
                        ctx.Fault("element " + std::to_string(i) + " is not a reference");
                        // The loop goes on, so the other elements still load.
                        ok = false;
                    }
                }
                return ok;
            },
            [](const PrefabLink& link, PrefabWriteContext& ctx) {
                Json arr = Json::array();
                for (const auto& e : link.Elements) {
                    Component* c = e.Component.Get();
                    // An empty or dropped reference is written as null to hold its index, and
                    // without an object its name is not written.
                    Json r = c ? ctx.Reference(c->GetGameObject(), c) : Json(nullptr);
                    if (r.is_object() && !e.Name.empty()) r["name"] = e.Name;
                    arr.push_back(std::move(r));
                }
                return arr;
            });
}

}  // namespace engine::prefab
