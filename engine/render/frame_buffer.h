#pragma once
// The frame the compositor draws into: its colour pixels and the stencil sprite masks write.

#include <cstdint>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(int width, int height) { Resize(width, height); }
    // At least one pixel each way; the contents start cleared.
    void Resize(int width, int height);
    int Width() const { return _color.Width; }
    int Height() const { return _color.Height; }
    Texture& Color() { return _color; }
    const Texture& Color() const { return _color; }
    std::vector<uint8_t>& Stencil() { return _stencil; }
    // Something may be in the stencil since it was last cleared.
    bool StencilDirty = false;

private:
    Texture _color;
    std::vector<uint8_t> _stencil;
};

}  // namespace engine
