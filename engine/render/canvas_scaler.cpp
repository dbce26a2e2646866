/*
 * Computes how many screen pixels one canvas unit takes and stores that in the canvas on the same
 * object. Canvas::UpdateLayout calls Refresh before it reads the scale.
 */
#include "engine/render/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"

namespace engine {

float CanvasScaler::ComputeScale(float w, float h) const {
    if (UiScaleMode == ScaleMode::ConstantPixelSize) return ScaleFactor;
    float rw = std::max(ReferenceResolution.x, 1.0f), rh = std::max(ReferenceResolution.y, 1.0f);
    // For a 1600x1200 screen and an 800x300 reference these are 2 and 4: Expand takes 2, so the
    // whole reference fits, and Shrink takes 4.
    float sx = w / rw, sy = h / rh;
    switch (MatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        default: {
            // Blend in log space so that 0.5 treats doubling and halving alike.
            float t = math::Clamp01(MatchWidthOrHeight);
            // Ratios of 2 and 0.5 at t = 0.5 have logs 1 and -1, which blend to 0 and a scale of
            // 1.
            return std::pow(2.0f, std::log2(sx) * (1 - t) + std::log2(sy) * t);
        }
    }
}

void CanvasScaler::Refresh() {
    if (Canvas* c = GetComponent<Canvas>())
        c->SetScaleFactor(ComputeScale(static_cast<float>(Camera::ScreenWidth()),
                                       static_cast<float>(Camera::ScreenHeight())));
}

}  // namespace engine
