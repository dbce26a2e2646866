#pragma once
// The game client as a player starts it, in the test's process: the real boot, every window,
// headless on the virtual clock, talking to a real server over loopback. Taps enter the event
// system as the drawing backends hand it a finger's presses.

#include <functional>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/console.h"

namespace engine {
class GameObject;
class OffscreenBackend;
}  // namespace engine
namespace ui {
class UIWndClass;
}

namespace e2e {

class E2eClient {
public:
    // profileDir holds the player's cache, config and data folders; serverUrl is the game server.
    E2eClient(std::string profileDir, std::string serverUrl);
    ~E2eClient();
    E2eClient(const E2eClient&) = delete;
    E2eClient& operator=(const E2eClient&) = delete;

    // Draw every frame offscreen, so that Save can write pictures; before Start.
    void EnableDrawing() { _draw = true; }
    bool Start();
    // Quits as the window's close button does.
    void Stop();
    bool Running() const { return _app != nullptr; }

    // One frame; false once the game has quit.
    bool Frame();
    // Frames until done() holds; false when the game quit or maxFrames passed first (frames
    // that wait on an answer do not count: those are bounded by real time).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000);
    bool RunFrames(int frames);
    // Whether an answer of a server is on its way.
    static bool AnswerAwaited();
    // Pointer down and up over the object's centre, a frame apart.
    bool Tap(engine::GameObject* go);
    // The button named path in an open window.
    static engine::GameObject* Find(ui::UIWndClass* wnd, const std::string& path);

    // The last drawn frame as a PNG; false without drawing.
    bool Save(const std::string& path) const;

    std::string CurrentState() const;
    engine::App* App() const { return _app.get(); }

    engine::ConsoleCapture Console;
    // The request signing key; empty keeps the build's.
    std::string SigningKey;
    // Error lines of the game's log reach the console (and so Console), as with
    // --log-level error; set before Start.
    bool LogErrors = false;

private:
    std::string _profileDir;
    std::string _serverUrl;
    std::unique_ptr<engine::App> _app;
    bool _draw = false;
    engine::OffscreenBackend* _drawing = nullptr;
};

}  // namespace e2e
