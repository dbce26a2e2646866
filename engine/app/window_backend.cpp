#include "engine/app/window_backend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/app/app_options.h"
#include "engine/app/screen_fit.h"
#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/input/event_system.h"

namespace engine {

// App shuts a backend down only after a successful Init, so this releases what a failed Init left
// behind. After a normal Shutdown the handles are null and nothing is destroyed twice.
WindowBackend::~WindowBackend() { Shutdown(); }

bool WindowBackend::Init(const AppOptions& options) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Console::Error(std::string("window: SDL video failed to start: ") + SDL_GetError());
        return false;
    }
    // The design size, fitted to the screen the player is looking at: the one under the
    // pointer, or the first.
    int display = 0;
    int pointerX = 0, pointerY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    const SDL_Point pointer{pointerX, pointerY};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
            display = i;
            break;
        }
    }
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    const ScreenFit fit =
        ScreenFit::Fit(std::max(options.Width, 64), std::max(options.Height, 64), usable.w, usable.h);
    _window = SDL_CreateWindow("Monster Tiles", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(display), fit.Width, fit.Height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        Console::Error(std::string("window: cannot open a window: ") + SDL_GetError());
        return false;
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    _vsync = _renderer != nullptr;
    if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
        Console::Error(std::string("window: no renderer: ") + SDL_GetError());
        return false;
    }
    SDL_GetRendererOutputSize(_renderer, &_width, &_height);
    Device::SetScreenSize(_width, _height);
    SDL_StartTextInput();
    _plan.Load(options);
    return true;
}

void WindowBackend::Shutdown() {
    _plan.ReportMissed(_frames);
    // Released from the inside out: the texture belongs to the renderer, and the renderer to the
    // window.
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) {
        SDL_StopTextInput();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    _texture = nullptr;
    _renderer = nullptr;
    _window = nullptr;
}

void WindowBackend::Resized(int w, int h, std::vector<AppEvent>& out) {
    // Empty sizes are ignored, so the last usable size stays in force, and a repeated size
    // produces no event.
    if (w <= 0 || h <= 0 || (w == _width && h == _height)) return;
    // Stored at once, so pointer events later in the same poll are already scaled to the new size.
    _width = w;
    _height = h;
    AppEvent e;
    e.Type = AppEventType::Resize;
    e.Width = w;
    e.Height = h;
    out.push_back(e);
}

Vector2 WindowBackend::WindowToPixels(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    // Window points to pixels (high-DPI), y up from the bottom.
    return {(x + 0.5f) * _width / static_cast<float>(ww),
            _height - (y + 0.5f) * _height / static_cast<float>(wh)};
}

void WindowBackend::PollEvents(std::vector<AppEvent>& out) {
    size_t first = out.size();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        AppEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                e.Type = AppEventType::Quit;
                out.push_back(e);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    e.Type = AppEventType::Pause;
                    out.push_back(e);
                } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
                    e.Type = AppEventType::Resume;
                    out.push_back(e);
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(_renderer, &w, &h);
                    Resized(w, h, out);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: {
                if (ev.type != SDL_MOUSEMOTION && ev.button.button != SDL_BUTTON_LEFT) break;
                int mx = ev.type == SDL_MOUSEMOTION ? ev.motion.x : ev.button.x;
                int my = ev.type == SDL_MOUSEMOTION ? ev.motion.y : ev.button.y;
                e.Type = ev.type == SDL_MOUSEBUTTONDOWN ? AppEventType::PointerDown
                         : ev.type == SDL_MOUSEBUTTONUP ? AppEventType::PointerUp
                                                        : AppEventType::PointerMove;
                e.Position = WindowToPixels(mx, my);
                out.push_back(e);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // The wheel scrolls what lies under the mouse pointer.
                int mx = 0, my = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
                mx = ev.wheel.mouseX;
                my = ev.wheel.mouseY;
#else
                SDL_GetMouseState(&mx, &my);
#endif
                e = AppEvent::Pointer(AppEventType::Scroll, WindowToPixels(mx, my));
#if SDL_VERSION_ATLEAST(2, 0, 18)
                e.Scroll = {ev.wheel.preciseX, ev.wheel.preciseY};
#else
                e.Scroll = {static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)};
#endif
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) e.Scroll = e.Scroll * -1.0f;
                out.push_back(e);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                int64_t id = static_cast<int64_t>(ev.tfinger.fingerId);
                if (ev.type == SDL_FINGERDOWN) {
                    if (_touchFinger >= 0) break;  // one touch point
                    _touchFinger = id;
                } else if (id != _touchFinger) {
                    break;
                }
                e.Type = ev.type == SDL_FINGERDOWN ? AppEventType::PointerDown
                         : ev.type == SDL_FINGERUP ? AppEventType::PointerUp
                                                   : AppEventType::PointerMove;
                e.Position = {ev.tfinger.x * _width, (1.0f - ev.tfinger.y) * _height};
                if (ev.type == SDL_FINGERUP) _touchFinger = -1;
                out.push_back(e);
                break;
            }
            case SDL_TEXTINPUT:
                if (EventSystem* es = EventSystem::Current()) es->PushText(ev.text.text);
                break;
            case SDL_KEYDOWN:
                e.Type = AppEventType::Key;
                e.KeyCode = static_cast<int>(ev.key.keysym.sym);
                e.Pressed = true;
                out.push_back(e);
                break;
            default:
                break;
        }
    }
    for (size_t i = first; i < out.size(); ++i) {
        // Only editing keys go to text fields; the rest stay game keys.
        if (out[i].Type == AppEventType::Key && out[i].KeyCode != SDLK_BACKSPACE &&
            out[i].KeyCode != SDLK_RETURN && out[i].KeyCode != SDLK_ESCAPE)
            continue;
        FrameDrawer::ForwardToInput(out[i]);
    }
}

void WindowBackend::Present() {
    if (!_renderer) return;
    _drawer.Draw(_width, _height);
    const Texture& img = _drawer.Frame().Color();
    // The texture has a fixed size, so it is rebuilt when the drawn image changes size and reused
    // otherwise.
    if (!_texture || _texWidth != img.Width || _texHeight != img.Height) {
        if (_texture) SDL_DestroyTexture(_texture);
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     img.Width, img.Height);
        _texWidth = img.Width;
        _texHeight = img.Height;
    }
    if (_texture) {
        // The last argument is the length of a row in bytes, at four bytes per pixel: 2880 for a
        // width of 720.
        SDL_UpdateTexture(_texture, nullptr, img.Pixels.data(), img.Width * 4);
        SDL_RenderClear(_renderer);
        SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    }
    SDL_RenderPresent(_renderer);
    ++_frames;
    // The picture is taken from the drawn image, not read back from the window, and frames are
    // numbered from 1.
    if (!_plan.Empty()) _plan.OnFrame(_frames, img);
}

}  // namespace engine
