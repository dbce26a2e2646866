/*
 * Fits a camera to the screen's shape by changing its orthographic size or its field of view.
 * Reposition does the work, on each enable, and starts from the configured size or the recorded
 * field of view rather than the camera's current value, so repeated calls do not compound.
 */
#include "ui/adapt/camera_adapter.h"

#include "engine/scene/game_object.h"

namespace ui {

engine::Camera* CameraAdapter::Camera() {
    if (!Cam) Cam = GetComponent<engine::Camera>();
    return Cam.Get();
}

void CameraAdapter::Awake() {
    if (engine::Camera* cam = Camera()) {
        _oriFieldOfView = cam->FieldOfView;
        _haveFieldOfView = true;
    }
}

void CameraAdapter::OnEnable() { Reposition(); }

float CameraAdapter::OrthographicSizeFor(float width, float height) const {
    if (width <= 0.0f || height <= 0.0f || ManualWidth <= 0.0f || ManualHeight <= 0.0f)
        return OrthographicSize;
    // Keeps the visible width: size 5 designed for 1080x1920 becomes 6.25 on 1080x2400.
    return OrthographicSize * (height / width) / (ManualHeight / ManualWidth);
}

float CameraAdapter::FieldOfViewFor(float width, float height) const {
    if (AdapterType != CameraAdapterType::Full || width <= 0.0f || height <= 0.0f || ManualWidth <= 0.0f ||
        ManualHeight <= 0.0f) {
        return _oriFieldOfView;
    }
    if (width / height > ManualWidth / ManualHeight) {
        return _oriFieldOfView * (1.0f - (ManualHeight * width / ManualWidth - height) / height);
    }
    return _oriFieldOfView;
}

void CameraAdapter::Reposition() {
    engine::Camera* cam = Camera();
    if (!cam) return;
    // Covers a call before Awake, or an Awake that found no camera.
    if (!_haveFieldOfView) {
        _oriFieldOfView = cam->FieldOfView;
        _haveFieldOfView = true;
    }
    float w = static_cast<float>(engine::Camera::ScreenWidth());
    float h = static_cast<float>(engine::Camera::ScreenHeight());
    if (cam->Orthographic) {
        cam->OrthographicSize = OrthographicSizeFor(w, h);
    } else {
        cam->FieldOfView = FieldOfViewFor(w, h);
    }
}

}  // namespace ui
