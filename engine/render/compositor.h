#pragma once
// The software compositor: draws texture regions into a frame with an affine placement, a tint,
// a grey amount, a fill amount, a clip rectangle and a stencil for sprite masks. Both backends
// draw through it, so a window and a headless run show the very same pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

// Half-open pixel rectangle, top-left origin.
struct IntRect {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    IntRect Intersect(const IntRect& o) const;
};

// x' = A*u + C*v + Tx, y' = B*u + D*v + Ty (frame pixels, y down).
struct Affine2D {
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;
    Affine2D Inverse(bool* ok) const;
    void Apply(float u, float v, float& x, float& y) const {
        x = A * u + C * v + Tx;
        y = B * u + D * v + Ty;
    }
};

enum class MaskMode { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// One textured quad. The source region is in texels (v down); ToFrame maps region-relative
// texel coordinates to frame pixels.
struct DrawQuad {
    const Texture* Tex = nullptr;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    Affine2D ToFrame;
    float R = 1, G = 1, B = 1, A = 1;  // tint, straight alpha
    float Grey = 0;                    // 0 keeps the colour, 1 is fully grey
    MaskMode Mask = MaskMode::None;
    bool Radial = false;  // radial fill: only the part swept from the top clockwise is drawn
    float RadialAmount = 1;
};

class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(int width, int height) { Resize(width, height); }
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

class Compositor {
public:
    // Immediate by default; deferred, the calls are recorded and Flush() draws them all, in
    // horizontal bands on several threads.
    explicit Compositor(FrameBuffer& target, bool deferred = false);
    ~Compositor();

    void Clear(uint32_t argb);
    void ClearStencil();
    void SetClip(const IntRect& clip);
    void ResetClip();
    const IntRect& Clip() const { return _clip; }

    // keep holds the texture alive until a deferred draw has run.
    void Draw(const DrawQuad& q, std::shared_ptr<const Texture> keep = nullptr);
    // Marks the stencil wherever the quad's texels are more opaque than the cutoff.
    void WriteMask(const DrawQuad& q, float alphaCutoff);
    void Flush();

    int QuadsDrawn() const { return _quads; }
    void ResetStats() { _quads = 0; }

private:
    struct Command {
        enum class Type { Clear, ClearStencil, Draw, Mask } Kind = Type::Draw;
        DrawQuad Quad;
        IntRect Clip;
        uint32_t Color = 0;
        float Cutoff = 0;
        bool Stencil = true;  // a clear also clears the stencil
        bool Hidden = false;  // a clear the next opaque draw covers entirely
        std::shared_ptr<const Texture> Keep;
    };
    // The quad is an opaque copy that covers the whole frame.
    bool CoversFrame(const DrawQuad& q) const;
    static constexpr int kMaxBands = 4;

    void DrawNow(const DrawQuad& q, const IntRect& clip);
    void MaskNow(const DrawQuad& q, float alphaCutoff, const IntRect& clip);
    void RunBand(const IntRect& band);
    template <class PixelOp>
    void Raster(const DrawQuad& q, const IntRect& clip, PixelOp&& op);
    template <class PixelOp>
    void RasterAxis(const DrawQuad& q, const IntRect& clip, PixelOp&& op);

    FrameBuffer& _fb;
    IntRect _clip;
    int _quads = 0;
    bool _deferred = false;
    std::vector<Command> _commands;
};

// Packs a straight-alpha colour (0..1 floats) into premultiplied ARGB.
uint32_t PackPremultiplied(float r, float g, float b, float a);

}  // namespace engine
