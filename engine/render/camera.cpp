#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/device.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {
uint64_t g_serial = 0;
}

std::vector<Camera*>& Camera::Registry() {
    static std::vector<Camera*> cams;
    return cams;
}

void Camera::OnEnable() {
    _enableSerial = ++g_serial;
    Registry().push_back(this);
}

void Camera::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out = Registry();
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->Depth != b->Depth) return a->Depth < b->Depth;
        return a->_enableSerial < b->_enableSerial;
    });
    return out;
}

Camera* Camera::Main() {
    auto all = AllCameras();
    return all.empty() ? nullptr : all.front();
}

int Camera::ScreenWidth() { return std::max(1, Device::ScreenWidth()); }
int Camera::ScreenHeight() { return std::max(1, Device::ScreenHeight()); }

float Camera::Aspect() const { return static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight()); }

float Camera::PixelsPerUnit() const {
    float size = OrthographicSize > 1e-6f ? OrthographicSize : 1e-6f;
    return static_cast<float>(ScreenHeight()) / (2.0f * size);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 cam = GetTransform()->Position();
    float ppu = PixelsPerUnit();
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
