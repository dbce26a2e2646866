#pragma once
// Backends that draw. OffscreenBackend renders every frame into memory with the software
// compositor (no display needed) and writes requested frames to PNG; the windowed backend
// shows the same frames in a window. RegisterRenderBackends() makes both available to the
// frame loop by name ("offscreen", "window") and lets "headless" draw when a screenshot is asked
// for. The component kinds prefabs name are registered by the asset service that loads them.
//
// Screenshots: --screenshot N:path.png (several separated by commas), or --screenshot-frame N
// with --screenshot-path P. Frame N is the N-th presented frame (1 is the first).

#include <string>
#include <vector>

#include "engine/app/app_backend.h"
#include "engine/render/compositor.h"
#include "engine/render/scene_renderer.h"

namespace engine {

struct ScreenshotRequest {
    int64_t Frame = 0;
    std::string Path;
};

class ScreenshotPlan {
public:
    // Reads the options and the command line; malformed requests are reported and skipped.
    void Load(const AppOptions& options);
    static bool Parse(const std::string& text, std::vector<ScreenshotRequest>& out);
    void Add(ScreenshotRequest r) { _requests.push_back(std::move(r)); }
    bool Empty() const { return _requests.empty(); }
    // Saves the frame for every request due at this frame; true when all are done.
    bool OnFrame(int64_t frame, const Texture& image);
    bool AllDone() const { return _done >= _requests.size(); }
    // At the end of a run: says which asked frames never came (the run ended first), so a
    // missing picture is not a silent surprise. Each is reported once.
    void ReportMissed(int64_t lastFrame);

private:
    std::vector<ScreenshotRequest> _requests;
    size_t _done = 0;
    bool _missedReported = false;
};

// Draws the current scene each frame and forwards pointer events to the event system.
class FrameDrawer {
public:
    void Draw(int width, int height);
    const FrameBuffer& Frame() const { return _frame; }
    const RenderStats& Stats() const { return _renderer.Stats(); }
    static void ForwardToInput(const AppEvent& e);

private:
    FrameBuffer _frame;
    SceneRenderer _renderer;
};

class OffscreenBackend : public HeadlessBackend {
public:
    OffscreenBackend(int width = 720, int height = 1280) : HeadlessBackend(width, height) {}
    bool Init(const AppOptions& options) override;
    void Shutdown() override;
    void PollEvents(std::vector<AppEvent>& out) override;
    void Present() override;

    const FrameBuffer& Frame() const { return _drawer.Frame(); }
    int64_t FramesPresented() const { return _frames; }
    ScreenshotPlan& Screenshots() { return _plan; }

private:
    FrameDrawer _drawer;
    ScreenshotPlan _plan;
    int64_t _frames = 0;
    bool _quitAfterShots = false;
    bool _quitSent = false;
};

void RegisterRenderBackends();

}  // namespace engine
