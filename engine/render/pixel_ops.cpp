/*
 * Packs colours into pixels and shades runs of texels, in groups of four where SSE2 is available.
 */
#include "engine/render/pixel_ops.h"

namespace engine {

uint32_t PackPremultiplied(float r, float g, float b, float a) {
    auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };  // NaN reads as 0
    a = unit(a);
    // Colour is scaled by the clamped alpha, so it never exceeds it: (1, 0.5, 0, 0.5) packs to
    // 0x80804000.
    auto ch = [a, unit](float c) { return static_cast<uint32_t>(unit(c) * a * 255.0f + 0.5f); };
    uint32_t ia = static_cast<uint32_t>(a * 255.0f + 0.5f);
    return (ia << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

void ShadePixels(const uint32_t* src, uint32_t* dst, size_t n, const Shade& shade) {
    size_t i = 0;
#if defined(__SSE2__)
    const Shade4 shade4(shade);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         shade4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
#endif
    // Finishes the last n % 4 texels, or all of them without SSE2.
    for (; i < n; ++i) dst[i] = shade.Apply(src[i]);
}

}  // namespace engine
