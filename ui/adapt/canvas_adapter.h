#pragma once
// Tells the interface scaler on the same object to match the screen's width on screens
// narrower than the reference aspect (every portrait phone) and its height otherwise.

#include "engine/scene/component.h"

namespace ui {

class CanvasAdapter : public engine::Component {
public:
    float _referenceWidth = 1280.0f;
    float _referencedevHeight = 720.0f;

    void Start() override;
    // 0 (match the width) or 1 (match the height) for a screen of width x height pixels.
    float MatchFor(float width, float height) const;
};

}  // namespace ui
