#pragma once
// The element table of a window or sub-view asset: windows address their controls by index.
// Unlike PrefabLink an element may be a bare object, and a lookup may ask for another
// component kind on the element's object by its registered name. In a prefab file:
//   {"type": "UIViewLink", "Elements": [{"object": "BtnClose", "component": "Button"},
//                                       {"object": "Content"}]}

#include <string>
#include <vector>

#include "engine/prefab/element_link.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::prefab {
class ComponentRegistry;
}

namespace engine {

class Transform;

struct ViewElement {
    Ref<GameObject> Object;
    Ref<engine::Component> Component;  // empty for an element that is only an object
};

class UIViewLink : public ElementLink<ViewElement> {
public:
    using ElementLink::GetCacheComponent;

    GameObject* GetCacheGameObject(int index) const;
    Transform* GetCacheTransform(int index) const;
    // The component of that registered kind on element index's object.
    engine::Component* GetCacheComponent(int index, const std::string& typeName) const;
    template <class T>
    T* Get(int index) const {
        if (auto* t = dynamic_cast<T*>(GetCacheComponent(index))) return t;
        GameObject* go = GetCacheGameObject(index);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

}  // namespace engine

namespace engine::prefab {
void RegisterUIViewLink(ComponentRegistry& registry);
}
