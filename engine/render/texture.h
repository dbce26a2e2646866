#pragma once
// Pixels the software compositor draws from and into: 32-bit premultiplied ARGB, the layout
// Cairo draws in, so a procedural sprite or a text needs no conversion after rasterisation.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;  // row-major, top row first, premultiplied 0xAARRGGBB
    bool Solid = false;            // every texel is the same: drawn as a flat colour
    bool Opaque = false;           // every texel is fully opaque: drawn by copying

    Texture() = default;
    Texture(int width, int height);

    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    size_t Bytes() const { return Pixels.size() * sizeof(uint32_t); }
};

// Nine-slice borders in texels: left, bottom, right, top.
struct SpriteBorder {
    float Left = 0, Bottom = 0, Right = 0, Top = 0;
    bool Any() const { return Left > 0 || Bottom > 0 || Right > 0 || Top > 0; }
};

// A region of a texture with a pivot, drawn at PixelsPerUnit texels per world unit.
struct Sprite {
    std::string Name;
    std::shared_ptr<const Texture> Tex;
    float X = 0, Y = 0, W = 0, H = 0;    // region in texels, top-left origin
    float PivotX = 0.5f, PivotY = 0.5f;  // 0..1 from the bottom-left corner
    float PixelsPerUnit = 100.0f;
    SpriteBorder Border;
    bool IsPlaceholder = false;  // drawn in place of art that failed to load

    static std::shared_ptr<Sprite> FromTexture(std::string name, std::shared_ptr<const Texture> tex,
                                               float pixelsPerUnit = 100.0f);
    float WorldWidth() const { return W / PixelsPerUnit; }
    float WorldHeight() const { return H / PixelsPerUnit; }
};

using SpritePtr = std::shared_ptr<Sprite>;

// Writes a texture as PNG; false (and an error line) when the file cannot be written.
bool SavePng(const Texture& tex, const std::string& path);
// Reads a PNG into a texture; an empty texture when the file is missing or damaged.
Texture LoadPng(const std::string& path);

}  // namespace engine
