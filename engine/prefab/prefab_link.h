#pragma once
// The component table an asset's objects carry so code reaches their parts by index, fixed
// when the prefab is authored. In a prefab file:
//   {"type": "PrefabLink", "Elements": [{"object": "Panel/BtnClose", "component": "Image"}, ...]}
// An element may also carry a "name". Every lookup answers nullptr for an index out of range.

#include <string>
#include <vector>

#include "engine/prefab/element_link.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}

namespace engine::prefab {
class ComponentRegistry;
}

namespace engine {

struct PrefabElement {
    Ref<engine::Component> Component;
    std::string Name;
};

class PrefabLink : public ElementLink<PrefabElement> {
public:
    using ElementLink::GetCacheComponent;

    GameObject* GetBindedGo() const { return GetGameObject(); }
    Transform* GetBindedTf() const { return GetTransform(); }
    GameObject* GetCacheGameObject(int index) const;
    Transform* GetCacheTransform(int index) const;
    // The type name is not consulted: the element names its component already.
    engine::Component* GetCacheComponent(int index, const std::string& typeName) const;
    // Typed convenience: element index's component as T, nullptr when it is something else.
    template <class T>
    T* Get(int index) const {
        return dynamic_cast<T*>(GetCacheComponent(index));
    }
};

}  // namespace engine

namespace engine::prefab {
void RegisterPrefabLink(ComponentRegistry& registry);
}
