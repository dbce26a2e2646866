#pragma once
// An interface image: a sprite (or plain colour) stretched, nine-sliced or partly filled over
// its rect, with a grey amount for disabled looks.

#include <string>

#include "engine/render/graphic.h"
#include "engine/render/sprite_slot.h"
#include "engine/render/texture.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
// FillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 starts at the top.

class Image : public Graphic, public SpriteSlot {
public:
    ImageType Type = ImageType::Simple;
    FillMethod Method = FillMethod::Horizontal;
    float FillAmount = 1.0f;
    int FillOrigin = 0;
    bool FillClockwise = true;
    bool PreserveAspect = false;
    float GrayAmount = 0.0f;

    // Sizes the rect to the sprite's texels.
    void SetNativeSize();

    void Draw(const DrawContext& ctx) override;
};

}  // namespace engine
