#pragma once
// What a pointer handler is told: where the pointer is and was, what it pressed and drags, and
// what lies under it. Screen positions are pixels from the lower-left corner.

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace engine {

class Camera;

struct RaycastResult {
    Ref<GameObject> Object;
    Vector3 WorldPosition;
    Vector2 ScreenPosition;
    Camera* EventCamera = nullptr;  // nullptr for screen overlays
    bool IsValid() const { return Object.IsAlive(); }
};

struct PointerEventData {
    int PointerId = 0;
    Vector2 Position;
    Vector2 Delta;
    Vector2 PressPosition;
    // A scroll event's wheel steps: y > 0 away from the user, x > 0 to the right.
    Vector2 ScrollDelta;
    float ClickTime = 0;
    int ClickCount = 0;
    bool EligibleForClick = false;
    bool Dragging = false;
    bool UseDragThreshold = true;
    bool Used = false;

    Ref<GameObject> PointerEnter;     // the object under the pointer that took the enter
    Ref<GameObject> PointerPress;     // the object that took the press (down or click handler)
    Ref<GameObject> RawPointerPress;  // the object under the pointer at the press
    Ref<GameObject> PointerDrag;      // the object that takes the drag
    Ref<GameObject> LastPress;
    RaycastResult PointerCurrentRaycast;
    RaycastResult PointerPressRaycast;

    void Use() { Used = true; }
    Camera* PressEventCamera() const { return PointerPressRaycast.EventCamera; }
    Camera* EnterEventCamera() const { return PointerCurrentRaycast.EventCamera; }
};

}  // namespace engine
