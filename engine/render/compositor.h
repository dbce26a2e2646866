#pragma once
// The software compositor: draws texture regions into a frame with an affine placement, a tint,
// a grey amount, a fill amount, a clip rectangle and a stencil for sprite masks. Both backends
// draw through it, so a window and a headless run show the very same pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_quad.h"
#include "engine/render/frame_buffer.h"
#include "engine/render/pixel_ops.h"
#include "engine/render/texture.h"

namespace engine {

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

    // How many bands a deferred frame of this height is drawn in: one per CPU the process may
    // run on (MT_RENDER_THREADS overrides), at most kMaxBands, each at least 64 rows high.
    static int BandCount(int frameHeight);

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
    static constexpr int kMinBandRows = 64;

    void DrawNow(const DrawQuad& q, const IntRect& clip);
    // Draws q with the given tint and grey in place of its own.
    void DrawShaded(const DrawQuad& q, const Shade& shade, const IntRect& clip);
    void MaskNow(const DrawQuad& q, float alphaCutoff, const IntRect& clip);
    void RunBand(const IntRect& band);

    FrameBuffer& _fb;
    IntRect _clip;
    int _quads = 0;
    bool _deferred = false;
    std::vector<Command> _commands;
};

}  // namespace engine
