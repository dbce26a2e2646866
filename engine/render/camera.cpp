/*
 * Orders the enabled cameras for drawing and converts between world, screen and viewport
 * positions. The conversions rest on the camera's position and PixelsPerUnit, and the viewport
 * ones wrap the screen ones. Rotation plays no part in them.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/device.h"
#include "engine/render/enabled_list.h"
#include "engine/scene/transform.h"

namespace engine {

void Camera::OnEnable() { _enableSerial = EnabledList<Camera>::Add(this); }

void Camera::OnDisable() { EnabledList<Camera>::Remove(this); }

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out = EnabledList<Camera>::All();
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->Depth != b->Depth) return a->Depth < b->Depth;
        // At equal depth the serial decides, so the order stays the same from call to call.
        return a->_enableSerial < b->_enableSerial;
    });
    return out;
}

Camera* Camera::Main() {
    auto all = AllCameras();
    return all.empty() ? nullptr : all.front();
}

// At least 1, because the aspect and viewport conversions divide by these sizes.
int Camera::ScreenWidth() { return std::max(1, Device::ScreenWidth()); }
int Camera::ScreenHeight() { return std::max(1, Device::ScreenHeight()); }

float Camera::Aspect() const {
    return static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight());
}

float Camera::PixelsPerUnit() const {
    float size = OrthographicSize > 1e-6f ? OrthographicSize : 1e-6f;
    // A screen 1080 pixels high with size 5 gives 1080 / 10 = 108 pixels per unit.
    return static_cast<float>(ScreenHeight()) / (2.0f * size);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 cam = GetTransform()->Position();
    float ppu = PixelsPerUnit();
    // The camera's position lands mid-screen: at 1920 wide and 108 pixels per unit, one unit to
    // its right is x = 960 + 108 = 1068.
    return {(world.x - cam.x) * ppu + ScreenWidth() * 0.5f, (world.y - cam.y) * ppu + ScreenHeight() * 0.5f,
            world.z - cam.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 cam = GetTransform()->Position();
    float ppu = PixelsPerUnit();
    return {(screen.x - ScreenWidth() * 0.5f) / ppu + cam.x, (screen.y - ScreenHeight() * 0.5f) / ppu + cam.y,
            cam.z + screen.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 s = WorldToScreenPoint(world);
    return {s.x / ScreenWidth(), s.y / ScreenHeight(), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ScreenToWorldPoint({viewport.x * ScreenWidth(), viewport.y * ScreenHeight(), viewport.z});
}

}  // namespace engine
