#pragma once
// One textured quad as the compositor draws it, and the ways a quad meets the stencil and fills.

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

enum class MaskMode { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// The source region is in texels (v down); ToFrame maps region-relative texel coordinates to
// frame pixels.
struct DrawQuad {
    const Texture* Tex = nullptr;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    Affine2D ToFrame;
    float R = 1, G = 1, B = 1, A = 1;  // tint, straight alpha
    float Grey = 0;                    // 0 keeps the colour, 1 is fully grey
    MaskMode Mask = MaskMode::None;
    bool Radial = false;  // radial fill: only the part swept from the top clockwise is drawn
    float RadialAmount = 1;

    // Only scaled and moved: no rotation or shear.
    bool AxisAligned() const { return std::fabs(ToFrame.B) < 1e-7f && std::fabs(ToFrame.C) < 1e-7f; }
};

}  // namespace engine
