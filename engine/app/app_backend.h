#pragma once
// What the frame loop needs from a platform: events, frame brackets, presentation, screen size.
// Backends register a factory by name so engine_app never links a windowing library itself.
// Register from main() or an explicit init call: a static initialiser inside a static library
// is dropped by the linker when nothing else references its object file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct AppOptions;

enum class AppEventType { Quit, Pause, Resume, PointerDown, PointerUp, PointerMove, Resize, Key, Scroll };

struct AppEvent {
    AppEvent() = default;
    explicit AppEvent(AppEventType type) : Type(type) {}
    static AppEvent Pointer(AppEventType type, Vector2 position, int pointerId = 0) {
        AppEvent e(type);
        e.Position = position;
        e.PointerId = pointerId;
        return e;
    }

    AppEventType Type = AppEventType::Quit;
    Vector2 Position;  // pointer events and Scroll: screen pixels, origin at the lower left
    Vector2 Scroll;    // Scroll: wheel steps, y > 0 away from the user, x > 0 to the right
    int PointerId = 0;
    int Width = 0;  // Resize
    int Height = 0;
    int KeyCode = 0;  // Key
    bool Pressed = false;
};

class AppBackend {
public:
    virtual ~AppBackend() = default;
    // False when the platform cannot start; the loop then reports an error and exits.
    virtual bool Init(const AppOptions& options) {
        (void)options;
        return true;
    }
    virtual void Shutdown() {}
    // Appends the events that arrived since the last call.
    virtual void PollEvents(std::vector<AppEvent>& out) = 0;
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void Present() {}
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Whether the loop should pace real-clock frames itself (a window with vsync paces in
    // Present()). Virtual-clock runs are never paced.
    virtual bool WantsFramePacing() const { return true; }
};

// No drawing, no window. Events can be injected; the screen size is a setting.
class HeadlessBackend : public AppBackend {
public:
    HeadlessBackend(int width = 720, int height = 1280) : _width(width), _height(height) {}
    bool Init(const AppOptions& options) override;
    void PollEvents(std::vector<AppEvent>& out) override;
    int ScreenWidth() const override { return _width; }
    int ScreenHeight() const override { return _height; }

    void PushEvent(const AppEvent& e) { _pending.push_back(e); }
    void SetScreenSize(int width, int height);

private:
    int _width;
    int _height;
    std::vector<AppEvent> _pending;
};

class AppBackendRegistry {
public:
    using Factory = std::function<std::unique_ptr<AppBackend>()>;
    // Later registrations of a name replace earlier ones. "headless" is always present.
    static void Register(const std::string& name, Factory factory);
    static bool Has(const std::string& name);
    // nullptr when the name is unknown.
    static std::unique_ptr<AppBackend> Create(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace engine
