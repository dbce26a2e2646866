#pragma once
// Works out the scale of a root canvas: constant, or matched to a reference resolution by width,
// by height, or a blend of both (MatchWidthOrHeight 0 = width, 1 = height).

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
public:
    ScaleMode UiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 ReferenceResolution{720, 1280};
    ScreenMatchMode MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float MatchWidthOrHeight = 0.0f;
    float ScaleFactor = 1.0f;  // ConstantPixelSize

    // The scale for a screen of that size.
    float ComputeScale(float screenWidth, float screenHeight) const;
    // Recomputes and hands the scale to the canvas on the same object.
    void Refresh();
};

}  // namespace engine
