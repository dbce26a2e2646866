#include "engine/render/pixel_ops.h"

namespace engine {

uint32_t PackPremultiplied(float r, float g, float b, float a) {
    auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };  // NaN reads as 0
    a = unit(a);
    auto ch = [a, unit](float c) { return static_cast<uint32_t>(unit(c) * a * 255.0f + 0.5f); };
    uint32_t ia = static_cast<uint32_t>(a * 255.0f + 0.5f);
    return (ia << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

}  // namespace engine
