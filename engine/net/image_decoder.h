#pragma once
// PNG and JPEG bytes into pixels, for images that arrive over the network. The pixels have
// the layout the drawing textures use (32-bit premultiplied 0xAARRGGBB, top row first), so
// a build that draws moves them into a texture without converting, and a build that does
// not still checks and measures what it stores.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DecodedImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    bool Opaque = false;  // every texel fully opaque
};

enum class ImageFormat { Unknown, Png, Jpeg };

class ImageDecoder {
public:
    // Images above this many texels are refused: a few bytes must not claim gigabytes.
    static constexpr int64_t kMaxTexels = 4096LL * 4096LL;

    // The format by the first bytes (never by an address or a file name).
    static ImageFormat Sniff(std::string_view bytes);
    // The picture, or none with the reason in error (when given) for anything damaged,
    // foreign or too large.
    static std::optional<DecodedImage> Decode(std::string_view bytes, std::string* error = nullptr);
};

}  // namespace engine
