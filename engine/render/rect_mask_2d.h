#pragma once
// Clips everything below it to its rectangle (scroll areas, list viewports). Mask is the same
// clip for layouts that name it so; ShowMaskGraphic hides the mask's own image when false.

#include "engine/scene/component.h"

namespace engine {

class RectMask2D : public Component {};

class Mask : public RectMask2D {
public:
    bool ShowMaskGraphic = true;
};

}  // namespace engine
