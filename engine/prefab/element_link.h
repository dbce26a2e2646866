#pragma once
// What the element tables of assets share: an ordered list of elements fixed when the prefab
// is authored, read by index, with nothing (nullptr) for an index out of range.

#include <vector>

#include "engine/scene/component.h"

namespace engine {

template <class Element>
class ElementLink : public Component {
public:
    std::vector<Element> Elements;

    int GetCacheCnt() const { return static_cast<int>(Elements.size()); }
    // Element index's component.
    engine::Component* GetCacheComponent(int index) const {
        const Element* e = ElementAt(index);
        return e ? e->Component.Get() : nullptr;
    }

protected:
    const Element* ElementAt(int index) const {
        return index >= 0 && index < GetCacheCnt() ? &Elements[static_cast<size_t>(index)] : nullptr;
    }
};

}  // namespace engine
