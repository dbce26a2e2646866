#pragma once
// Conversions between screen pixels and interface rectangles, for the camera an element is
// drawn with (nullptr for a screen overlay, whose world space is the screen).

#include "engine/core/math.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
    static Vector3 ScreenToWorldPoint(const Camera* cam, Vector2 screen, float z = 0);
    // The screen point in the rect's own space (pivot at the origin); false without a rect.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                   const Camera* cam, Vector2& local);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                   const Camera* cam, Vector3& world);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen, const Camera* cam);
};

}  // namespace engine
