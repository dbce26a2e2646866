#pragma once
// Keeps the design's visible width on every aspect ratio: an orthographic camera grows its
// size on screens taller than the design (they see more above and below); a perspective
// camera with Full narrows its field of view on screens wider than the design.

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace ui {

enum class CameraAdapterType { BaseWithWidth = 0, BaseWithHeight = 1, Full = 2 };

class CameraAdapter : public engine::Component {
public:
    CameraAdapterType AdapterType = CameraAdapterType::Full;
    float OrthographicSize = 6.4f;
    float ManualWidth = 720.0f;
    float ManualHeight = 1280.0f;
    engine::Ref<engine::Camera> Cam;  // empty: the camera on the same object

    void Awake() override;
    void OnEnable() override;
    // Adapts again (after the screen changed size).
    void Reposition();

    // The orthographic size for a screen of width x height pixels.
    float OrthographicSizeFor(float width, float height) const;
    // The field of view of a perspective camera for a screen of width x height pixels.
    float FieldOfViewFor(float width, float height) const;

private:
    engine::Camera* Camera();
    float _oriFieldOfView = 1.0f;
    bool _haveFieldOfView = false;
};

}  // namespace ui
