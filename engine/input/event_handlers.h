#pragma once
// Interfaces a component implements to hear pointer events on its object. The event system
// calls the nearest object up the hierarchy that handles an event, and every enabled
// component of that object that implements it.

#include "engine/input/pointer_event_data.h"

namespace engine {

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
// The mouse wheel (or a touchpad's scroll) over the object; PointerEventData::ScrollDelta.
struct IScrollHandler : virtual IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};

// Dispatch helpers.
namespace events {

// The component at index i of obj if it is enabled and implements H, else nullptr.
template <class H>
H* HandlerAt(GameObject* obj, int i) {
    Component* c = obj->GetComponentAt(i);
    return c && c->IsActiveAndEnabled() ? dynamic_cast<H*>(c) : nullptr;
}

// Calls method with e on every active and enabled component of obj implementing H; true if
// any did.
template <class H>
bool Execute(GameObject* obj, void (H::*method)(PointerEventData&), PointerEventData& e) {
    if (!obj || !obj->ActiveInHierarchy()) return false;
    bool any = false;
    // A handler may destroy the object; the rest of its components are then not called.
    Ref<GameObject> keep(obj);
    for (int i = 0; keep && i < obj->ComponentCount(); ++i) {
        if (H* h = HandlerAt<H>(obj, i)) {
            (h->*method)(e);
            any = true;
        }
    }
    return any;
}

template <class H>
bool CanHandle(GameObject* obj) {
    if (!obj || !obj->ActiveInHierarchy()) return false;
    for (int i = 0; i < obj->ComponentCount(); ++i)
        if (HandlerAt<H>(obj, i)) return true;
    return false;
}

// The object itself or its nearest ancestor that handles H, or nullptr.
template <class H>
GameObject* GetEventHandler(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->Parent())
        if (CanHandle<H>(o)) return o;
    return nullptr;
}

// Executes on the nearest handler up the hierarchy; returns the object that handled it (a
// reference, since a handler may destroy it).
template <class H>
Ref<GameObject> ExecuteHierarchy(GameObject* obj, void (H::*method)(PointerEventData&), PointerEventData& e) {
    Ref<GameObject> target = GetEventHandler<H>(obj);
    if (target) Execute(target.Get(), method, e);
    return target;
}

}  // namespace events

}  // namespace engine
