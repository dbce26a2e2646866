/*
 * Converts points between screen, world and a rectangle's local space. The rectangle tests build
 * on each other: containment asks for the local point, which asks for the world point, which uses
 * the camera conversion. A null rect makes all three return false.
 */
#include "engine/render/rect_transform_utility.h"

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
    // Without a camera, screen and world x and y are the same.
    if (!cam) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

Vector3 RectTransformUtility::ScreenToWorldPoint(const Camera* cam, Vector2 screen, float z) {
    if (!cam) return {screen.x, screen.y, z};
    // Only x and y come from the camera; the caller's z replaces the one it returns.
    Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y, z};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                              const Camera* cam, Vector3& world) {
    if (!rect) return false;
    // The canvas may have changed mode or camera since it was last placed.
    if (Canvas* canvas = rect->GetComponentInParent<Canvas>()) canvas->RootCanvas()->UpdateLayout();
    // Position is read after the layout update, which may have moved the rect.
    world = ScreenToWorldPoint(cam, screen, rect->GetTransform()->Position().z);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                              const Camera* cam, Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
    Vector3 l = rect->GetTransform()->InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen,
                                                        const Camera* cam) {
    Vector2 local;
    // The && keeps a null rect from being dereferenced, since the conversion has already failed.
    return ScreenPointToLocalPointInRectangle(rect, screen, cam, local) && rect->GetRect().Contains(local);
}

}  // namespace engine
