#pragma once
// The frame loop. It creates the backend and clock, places the entry component on an object
// "Boot" in the scene, and then each frame: steps the clock, pumps backend events (pause,
// resume, quit, pointers), hands over finished resource loads, ticks the scene (Start, Update,
// LateUpdate of every component, the entry included), and presents.
// Pause/resume reach every component through OnApplicationPause; quit runs OnApplicationQuit,
// saves the settings, destroys the scene and stops.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/clock.h"
#include "engine/scene/scene.h"

namespace engine {

class App {
public:
    explicit App(AppOptions options);
    // Uses this backend instead of one from the registry (tests).
    App(AppOptions options, std::unique_ptr<AppBackend> backend);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The running loop, or nullptr.
    static App* Current();

    using EntryFactory = std::function<Component*(GameObject& boot)>;
    // Runs until quit (or the frame limit); returns the process exit code.
    int Run(const EntryFactory& addEntry);
    template <class T>
    int Run() {
        return Run([](GameObject& boot) -> Component* { return boot.AddComponent<T>(); });
    }

    // Initialises without looping, for callers that drive frames themselves (tests, tools).
    bool Begin(const EntryFactory& addEntry);
    // One frame; false once the loop has stopped.
    bool Frame();
    // OnApplicationQuit, settings saved, scene destroyed. Safe to call twice.
    void End();

    void RequestQuit() { _quitRequested = true; }
    bool Running() const { return _running; }
    bool Paused() const { return _paused; }
    int64_t FramesRun() const { return _framesRun; }

    const AppOptions& Options() const { return _options; }
    AppBackend* Backend() const { return _backend.get(); }
    Clock& GetClock() const { return *_clock; }
    VirtualClock* GetVirtualClock() const;
    Scene& GetScene() { return _scene; }

    // Pointer and key events go to these listeners (the input module attaches one).
    using EventListener = std::function<void(const AppEvent&)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

private:
    void HandleEvent(const AppEvent& e);
    void SetPaused(bool paused);
    void Pace();

    AppOptions _options;
    std::unique_ptr<AppBackend> _backend;
    std::unique_ptr<Clock> _clock;
    Scene _scene;
    Scene* _previousScene = nullptr;
    Clock* _previousClock = nullptr;
    std::vector<AppEvent> _events;
    std::vector<std::pair<int, EventListener>> _listeners;
    int _nextListenerId = 1;
    bool _running = false;
    bool _begun = false;
    bool _paused = false;
    bool _quitRequested = false;
    int64_t _framesRun = 0;
    double _nextFrameAt = 0.0;
};

}  // namespace engine
