#pragma once
// Operations on premultiplied 0xAARRGGBB pixels: "over" blending, tint and grey, and the spans
// the rasteriser hands over, four pixels at a time with SSE2 where the machine has it. Every
// wide path gives exactly the bits of the one-pixel formulas, so where a pixel falls in a span
// never changes its colour.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// One texel in the 16.16 fixed point spans step through their texels in.
constexpr int64_t kOneTexel = int64_t{1} << 16;

// Packs a straight-alpha colour (0..1 floats) into premultiplied ARGB.
uint32_t PackPremultiplied(float r, float g, float b, float a);

// Each channel times f / 256 (f in 0..256).
inline uint32_t MulPix(uint32_t p, uint32_t f) {
    uint32_t rb = (((p & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((p >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

inline void Over(uint32_t& d, uint32_t s) {
    uint32_t sa = s >> 24;
    if (sa == 255) {
        d = s;
    } else if (sa != 0) {
        d = s + MulPix(d, 256 - sa);
    }
}

// A 0..1 factor in 8.8 fixed point, 0..256.
inline uint32_t ToFixed(float f) {
    if (!(f > 0.0f)) return 0;  // NaN too
    if (f >= 1.0f) return 256;
    return static_cast<uint32_t>(f * 256.0f + 0.5f);
}

// Tint and grey on one premultiplied texel.
struct Shade {
    uint32_t Tr = 256, Tg = 256, Tb = 256, Ta = 256;
    uint32_t Grey = 0;  // 0..256
    bool Plain = true;

    // From a straight-alpha tint and a grey amount (0..1).
    static Shade Of(float r, float g, float b, float a, float grey) {
        Shade s;
        s.Ta = ToFixed(a);
        // Texels are premultiplied, so the tint's colour is too.
        s.Tr = ToFixed(r * a);
        s.Tg = ToFixed(g * a);
        s.Tb = ToFixed(b * a);
        s.Grey = ToFixed(grey);
        s.Plain = s.Ta == 256 && s.Tr == 256 && s.Tg == 256 && s.Tb == 256 && s.Grey == 0;
        return s;
    }

    uint32_t Apply(uint32_t s) const {
        uint32_t a = s >> 24, r = (s >> 16) & 255, g = (s >> 8) & 255, b = s & 255;
        if (Grey) {
            uint32_t lum = (77 * r + 150 * g + 29 * b) >> 8;
            r = (r * (256 - Grey) + lum * Grey) >> 8;
            g = (g * (256 - Grey) + lum * Grey) >> 8;
            b = (b * (256 - Grey) + lum * Grey) >> 8;
        }
        a = (a * Ta) >> 8;
        r = (r * Tr) >> 8;
        g = (g * Tg) >> 8;
        b = (b * Tb) >> 8;
        return (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
    }
};

#if defined(__SSE2__)
// "Over" for four premultiplied pixels at once.
inline __m128i Over4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_srli_epi32(s, 24);
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(256), a);
    // Spread each pixel's factor over its four 16-bit channel lanes.
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    __m128i iaLo = _mm_unpacklo_epi32(ia, ia), iaHi = _mm_unpackhi_epi32(ia, ia);
    __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    dLo = _mm_srli_epi16(_mm_mullo_epi16(dLo, iaLo), 8);
    dHi = _mm_srli_epi16(_mm_mullo_epi16(dHi, iaHi), 8);
    return _mm_add_epi8(_mm_packus_epi16(dLo, dHi), s);
}

// Shade::Apply for four pixels, its factors spread over 16-bit channel lanes (b, g, r, a for
// each of two pixels). Every product fits 16 bits unsigned, so the lanes give Apply's bits.
class Shade4 {
public:
    explicit Shade4(const Shade& s)
        : _grey(s.Grey != 0),
          _tint(_mm_setr_epi16(Lane(s.Tb), Lane(s.Tg), Lane(s.Tr), Lane(s.Ta), Lane(s.Tb), Lane(s.Tg),
                               Lane(s.Tr), Lane(s.Ta))),
          _keep(_mm_setr_epi16(Lane(256 - s.Grey), Lane(256 - s.Grey), Lane(256 - s.Grey), 256,
                               Lane(256 - s.Grey), Lane(256 - s.Grey), Lane(256 - s.Grey), 256)),
          _mix(_mm_setr_epi16(Lane(s.Grey), Lane(s.Grey), Lane(s.Grey), 0, Lane(s.Grey), Lane(s.Grey),
                              Lane(s.Grey), 0)) {}

    __m128i operator()(__m128i s) const {
        const __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Pair(_mm_unpacklo_epi8(s, zero)), Pair(_mm_unpackhi_epi8(s, zero)));
    }

private:
    static short Lane(uint32_t v) { return static_cast<short>(v); }

    // Two pixels as eight 16-bit channels.
    __m128i Pair(__m128i c) const {
        if (_grey) {
            // Luminance (77 r + 150 g + 29 b) >> 8 of each pixel, then spread over its lanes.
            __m128i sums = _mm_madd_epi16(c, _mm_setr_epi16(29, 150, 77, 0, 29, 150, 77, 0));
            sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
            __m128i lum = _mm_srli_epi32(sums, 8);
            lum = _mm_or_si128(lum, _mm_slli_epi32(lum, 16));
            c = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, _keep), _mm_mullo_epi16(lum, _mix)), 8);
        }
        c = _mm_srli_epi16(_mm_mullo_epi16(c, _tint), 8);
        // A colour channel never exceeds the pixel's alpha.
        __m128i alpha =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_min_epi16(c, alpha);
    }

    bool _grey;
    __m128i _tint, _keep, _mix;
};
#endif

// Shade::Apply over n texels, from src into dst.
void ShadePixels(const uint32_t* src, uint32_t* dst, size_t n, const Shade& shade);

// Where a span may draw: everywhere, only where the stencil is set, or only where it is clear.
enum class SpanMask { None, Inside, Outside };
// What a span draws: one colour, texels as they are, or texels through a Shade.
enum class SpanSource { Solid, Texels, Shaded };

#if defined(__SSE2__)
// The alpha bytes of four pixels in a byte mask of _mm_movemask_epi8.
constexpr int kAlphaBytes = 0x8888;
#endif

// Blends a span of n pixels over dst: texels stepped in 16.16 from u by du, or one colour.
template <SpanMask M, SpanSource S>
void BlendSpan(uint32_t* dst, const uint32_t* src, int64_t u, int64_t du, int n, const uint8_t* stencil,
               uint32_t color, const Shade& shade) {
    int i = 0;
#if defined(__SSE2__)
    [[maybe_unused]] const Shade4 shade4(shade);
    for (; i + 4 <= n; i += 4) {
        __m128i s;
        if constexpr (S == SpanSource::Solid) {
            s = _mm_set1_epi32(static_cast<int>(color));
        } else {
            if (du == kOneTexel)
                s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + (u >> 16)));
            else
                s = _mm_set_epi32(static_cast<int>(src[(u + 3 * du) >> 16]),
                                  static_cast<int>(src[(u + 2 * du) >> 16]),
                                  static_cast<int>(src[(u + du) >> 16]), static_cast<int>(src[u >> 16]));
            u += 4 * du;
            if constexpr (S == SpanSource::Shaded) s = shade4(s);
        }
        if constexpr (M != SpanMask::None) {
            uint32_t st;
            std::memcpy(&st, stencil + i, 4);
            __m128i m = _mm_cmpeq_epi32(
                _mm_and_si128(_mm_set_epi32(static_cast<int>(st >> 24), static_cast<int>((st >> 16) & 255),
                                            static_cast<int>((st >> 8) & 255), static_cast<int>(st & 255)),
                              _mm_set1_epi32(255)),
                _mm_setzero_si128());
            // m is all ones where the stencil is clear.
            if constexpr (M == SpanMask::Inside)
                s = _mm_andnot_si128(m, s);
            else
                s = _mm_and_si128(m, s);
        }
        // Soft sprites are mostly clear or solid: four clear texels change nothing, four opaque
        // ones replace the frame, as Over() does pixel by pixel.
        const int alphaZero = _mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_setzero_si128())) & kAlphaBytes;
        if (alphaZero == kAlphaBytes) continue;
        if (alphaZero == 0 &&
            (_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi32(-1))) & kAlphaBytes) == kAlphaBytes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(d, s));
    }
#endif
    for (; i < n; ++i) {
        uint32_t px = S == SpanSource::Solid ? color : src[u >> 16];
        if constexpr (S != SpanSource::Solid) u += du;
        if constexpr (M == SpanMask::Inside) {
            if (!stencil[i]) continue;
        } else if constexpr (M == SpanMask::Outside) {
            if (stencil[i]) continue;
        }
        if constexpr (S == SpanSource::Shaded) px = shade.Apply(px);
        Over(dst[i], px);
    }
}

}  // namespace engine
