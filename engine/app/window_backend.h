#pragma once
// The windowed backend: a resizable portrait window on SDL2 sized to fit the display, mouse
// and one touch point as the pointer, the mouse wheel as scrolling, and the frames of the
// software compositor shown in it. The screen the game sees is the window's size in pixels.

#include <cstdint>
#include <vector>

#include "engine/app/app_backend.h"
#include "engine/app/offscreen_backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class WindowBackend : public AppBackend {
public:
    ~WindowBackend() override;
    bool Init(const AppOptions& options) override;
    void Shutdown() override;
    void PollEvents(std::vector<AppEvent>& out) override;
    void Present() override;
    int ScreenWidth() const override { return _width; }
    int ScreenHeight() const override { return _height; }
    bool WantsFramePacing() const override { return !_vsync; }

private:
    void Resized(int w, int h, std::vector<AppEvent>& out);
    // A position in window points as screen pixels from the lower left.
    Vector2 WindowToPixels(int x, int y) const;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _texWidth = 0, _texHeight = 0;
    int _width = 720, _height = 1280;
    bool _vsync = false;
    int64_t _touchFinger = -1;  // the one finger that drives the pointer
    FrameDrawer _drawer;
    ScreenshotPlan _plan;
    int64_t _frames = 0;
};

}  // namespace engine
