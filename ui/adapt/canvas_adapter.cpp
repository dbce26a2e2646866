/*
 * Sets the scaler's match value once, at Start, from the screen size at that moment.
 */
#include "ui/adapt/canvas_adapter.h"

#include "engine/render/camera.h"
#include "engine/render/canvas_scaler.h"
#include "engine/scene/game_object.h"

namespace ui {

float CanvasAdapter::MatchFor(float width, float height) const {
    if (height <= 0.0f || _referencedevHeight <= 0.0f) return 0.0f;
    // Against the default 1280 x 720 (1.78), a 1080 x 1920 screen (0.56) gives 0 and a 2400 x 1080
    // one (2.22) gives 1.
    return width / height < _referenceWidth / _referencedevHeight ? 0.0f : 1.0f;
}

void CanvasAdapter::Start() {
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    scaler->MatchWidthOrHeight = MatchFor(static_cast<float>(engine::Camera::ScreenWidth()),
                                          static_cast<float>(engine::Camera::ScreenHeight()));
    scaler->Refresh();
}

}  // namespace ui
