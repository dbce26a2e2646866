#pragma once
// An orthographic camera looking down -z at the x/y plane (the level camera, the window camera).
// Screen positions are pixels from the lower-left corner of the screen; the camera covers the
// whole screen, its height spanning twice OrthographicSize world units.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera : public Component {
public:
    bool Orthographic = true;
    float OrthographicSize = 5.0f;
    float FieldOfView = 60.0f;  // kept for adaptation code; drawing is always orthographic
    float Depth = 0.0f;         // cameras draw in ascending depth
    int CullingMask = -1;       // bit per layer of the renderers it draws
    CameraClearFlags ClearFlags = CameraClearFlags::SolidColor;
    Color BackgroundColor{0.106f, 0.09f, 0.251f, 1.0f};

    // The enabled camera of lowest depth, or nullptr.
    static Camera* Main();
    // Enabled cameras in drawing order (ascending depth, then enabling order).
    static std::vector<Camera*> AllCameras();

    // Screen size the camera maps to (the device's screen).
    static int ScreenWidth();
    static int ScreenHeight();
    float Aspect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The z of the result is that of the camera plus screen.z (as a distance in front).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t _enableSerial = 0;
};

}  // namespace engine
