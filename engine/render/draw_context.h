#pragma once
// What a drawable needs to place itself in the frame: the mapping from world space to frame
// pixels, the alpha of the transparency groups above it, and the clip of the rect masks.

#include "engine/core/math.h"
#include "engine/render/compositor.h"

namespace engine {

// frame.x = K * world.x + Ox, frame.y = FrameHeight - (K * world.y + Oy): world to screen
// pixels (y up) is a uniform scale and an offset, then the frame flips y.
struct WorldToFrame {
    float K = 1, Ox = 0, Oy = 0, FrameHeight = 0;

    Vector2 ToScreen(Vector3 w) const { return {K * w.x + Ox, K * w.y + Oy}; }
    Vector3 ToWorld(Vector2 screen, float z = 0) const {
        return {(screen.x - Ox) / K, (screen.y - Oy) / K, z};
    }

    // Maps texel (u right, v down) of a quad spanning local [x0, x0 + a*w] x [y1 - b*h, y1]
    // through the object's matrix into frame pixels.
    Affine2D Compose(const Matrix3x4& m, float x0, float y1, float a, float b) const {
        // local = (x0 + a*u, y1 - b*v); world = m * local; frame = (K*wx + Ox, H - K*wy - Oy)
        float m00 = m.m[0][0], m01 = m.m[0][1], m03 = m.m[0][3];
        float m10 = m.m[1][0], m11 = m.m[1][1], m13 = m.m[1][3];
        Affine2D r;
        r.A = K * m00 * a;
        r.C = -K * m01 * b;
        r.Tx = K * (m00 * x0 + m01 * y1 + m03) + Ox;
        r.B = -K * m10 * a;
        r.D = K * m11 * b;
        r.Ty = FrameHeight - (K * (m10 * x0 + m11 * y1 + m13) + Oy);
        return r;
    }
};

struct DrawContext {
    Compositor* Target = nullptr;
    WorldToFrame Map;
    float Alpha = 1.0f;
    IntRect Clip;              // frame pixels
    float CanvasScale = 1.0f;  // screen pixels per canvas unit, for crisp texts
};

}  // namespace engine
