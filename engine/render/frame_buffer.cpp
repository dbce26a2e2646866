/*
 * Sizes the colour pixels and the stencil together, so one index finds a pixel in both.
 */
#include "engine/render/frame_buffer.h"

#include <algorithm>

namespace engine {

void FrameBuffer::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    _color = Texture(width, height);
    _stencil.assign(static_cast<size_t>(width) * height, 0);
}

}  // namespace engine
