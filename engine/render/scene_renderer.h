#pragma once
// Draws one frame of everything enabled: each camera in depth order (its sprites under their
// masks and its camera-space canvases, by sorting order), then the overlay canvases by sorting
// order. Both backends call it, so a window and a headless run show the same pixels.

#include "engine/render/compositor.h"

namespace engine {

class Canvas;
class Camera;

struct RenderStats {
    int Cameras = 0;
    int Sprites = 0;
    int Canvases = 0;
    int Graphics = 0;
    int Quads = 0;
};

class SceneRenderer {
public:
    void Render(FrameBuffer& frame);
    const RenderStats& Stats() const { return _stats; }

private:
    void DrawCanvas(Compositor& c, Canvas* canvas, int frameHeight);
    RenderStats _stats;
};

}  // namespace engine
