/*
 * Resolves a view's element indexes to objects, transforms and components, and reads and writes
 * that table in prefab files. The transform and component lookups go through the object lookup, so
 * they share its answer for an index with no element. Reading sizes the table first and fills the
 * slots through reference callbacks; writing turns each slot back into a reference or a null.
 */
#include "engine/prefab/ui_view_link.h"

#include "engine/prefab/component_registry.h"

namespace engine {

GameObject* UIViewLink::GetCacheGameObject(int index) const {
    const ViewElement* e = ElementAt(index);
    if (!e) return nullptr;
    // The component's own object wins; the stored object only answers when the component reference
    // is empty.
    if (Component* c = e->Component.Get()) return c->GetGameObject();
    return e->Object.Get();
}

Transform* UIViewLink::GetCacheTransform(int index) const {
    GameObject* go = GetCacheGameObject(index);
    return go ? go->GetTransform() : nullptr;
}

Component* UIViewLink::GetCacheComponent(int index, const std::string& typeName) const {
    GameObject* go = GetCacheGameObject(index);
    return go ? prefab::ComponentRegistry::Instance().GetComponent(go, typeName) : nullptr;
}

}  // namespace engine

namespace engine::prefab {

void RegisterUIViewLink(ComponentRegistry& registry) {
    registry.Register<UIViewLink>("UIViewLink")
        .Raw(
            "Elements",
            [](UIViewLink& link, const Json& j, PrefabReadContext& ctx) {
                if (!j.is_array()) return false;
                // Full size before the loop: the callbacks keep pointers into this list, and
                // growing it later would leave them dangling.
                link.Elements.assign(j.size(), ViewElement{});
                bool ok = true;
                for (size_t i = 0; i < j.size(); ++i) {
                    ViewElement* slot = &link.Elements[i];
                    if (!ctx.ReadReference(j[i], [slot](GameObject* go, Component* c) {
                            slot->Object = go;
                            slot->Component = c;
                        })) {
                        // A bad element keeps its empty slot, so the indexes after it do not
                        // shift.
                        ctx.Fault("element " + std::to_string(i) + " is not a reference");
                        ok = false;
                    }
                }
                return ok;
            },
            [](const UIViewLink& link, PrefabWriteContext& ctx) {
                Json arr = Json::array();
                for (const auto& e : link.Elements) {
                    if (Component* c = e.Component.Get()) {
                        arr.push_back(ctx.Reference(c->GetGameObject(), c));
                    } else if (GameObject* go = e.Object.Get()) {
                        arr.push_back(ctx.Reference(go, nullptr));
                    } else {
                        // The null holds the place of an empty element for the same reason.
                        arr.push_back(nullptr);
                    }
                }
                return arr;
            });
}

}  // namespace engine::prefab
