/*
 * Runs the application's frame loop. Begin starts the backend and swaps this app's clock and scene
 * in as the process-wide current ones, Frame does one pass of clock, events, tick and present, and
 * End tears down and puts the previous clock and scene back; Run chains the three. A quit can come
 * from a backend event, RequestQuit or Device, and Frame looks for it both before and after the
 * tick. Failures in Begin come back as false, which Run turns into exit code 1.
 */
#include "engine/app/app.h"

#include <exception>
#include <string>
#include <thread>

#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {
App* g_app = nullptr;

// The loop's own boundary for the event listeners (the scene guards component hooks):
// whatever they throw is logged and the frame goes on.
template <class Call>
void Guarded(const char* what, Call&& call) noexcept {
    try {
        call();
    } catch (const std::exception& e) {
        Console::Error(std::string("App: ") + what + " threw: " + e.what());
    } catch (...) {
        Console::Error(std::string("App: ") + what + " threw an unknown exception");
    }
}
}  // namespace

App::App(AppOptions options) : App(std::move(options), nullptr) {}

App::App(AppOptions options, std::unique_ptr<AppBackend> backend)
    : _options(std::move(options)), _backend(std::move(backend)), _scene("Main") {
    // An unknown name leaves _backend null here; Begin reports it, since a constructor has no
    // result to return.
    if (!_backend) _backend = AppBackendRegistry::Create(_options.BackendName());
    if (_options.VirtualClock) {
        _clock = std::make_unique<VirtualClock>(_options.FixedDt);
    } else {
        _clock = std::make_unique<RealClock>();
    }
}

App::~App() { End(); }

App* App::Current() { return g_app; }

// Null when the app runs on the real clock, because the cast fails.
VirtualClock* App::GetVirtualClock() const { return dynamic_cast<VirtualClock*>(_clock.get()); }

bool App::Begin(const EntryFactory& addEntry) {
    // A second call while begun succeeds without calling addEntry again.
    if (_begun) return true;
    if (!_backend) {
        Console::Error("App: no backend named \"" + _options.BackendName() + "\"");
        return false;
    }
    if (!_backend->Init(_options)) {
        Console::Error("App: backend \"" + _options.BackendName() + "\" failed to start");
        return false;
    }
    // Set before the remaining steps so that the End() below, when there is no entry component,
    // does the full teardown. The failures above return earlier, before any global state has
    // changed.
    _begun = true;
    _running = true;
    _quitRequested = false;
    _paused = false;
    _framesRun = 0;
    // A request left over from an earlier run would otherwise end this one in its first Frame.
    Device::ClearQuitRequest();
    // Read after Init, which may change the backend's size from the options.
    Device::SetScreenSize(_backend->ScreenWidth(), _backend->ScreenHeight());
    if (!_options.CacheDir.empty()) Paths::SetCacheDir(_options.CacheDir);
    if (_options.Seed) Random::InitState(*_options.Seed);
    _previousClock = &Time::GetClock();
    Time::SetClock(_clock.get());
    _previousScene = &Scene::Current();
    Scene::SetCurrent(&_scene);
    g_app = this;

    // The clock, the scene and Current() are already in place, so the entry factory can rely on
    // them.
    GameObject* boot = _scene.CreateObject("Boot");
    Component* entry = addEntry ? addEntry(*boot) : nullptr;
    if (!entry) {
        Console::Error("App: no entry component");
        End();
        return false;
    }
    // Pacing starts from here, so time spent building the entry is not counted as lag.
    _nextFrameAt = _clock->RealtimeSinceStartup();
    return true;
}

bool App::Frame() {
    if (!_running) return false;
    if (_options.Frames >= 0 && _framesRun >= _options.Frames) {  // --frames 0: start and stop
        End();
        return false;
    }
    // Stepped before the events, so handlers see this frame's time. It also steps while paused.
    _clock->Step();

    _events.clear();
    _backend->PollEvents(_events);
    for (const AppEvent& e : _events) HandleEvent(e);
    if (_quitRequested || Device::QuitRequested()) {
        End();
        return false;
    }

    // A paused application runs no frames, as on a phone in the background.
    if (!_paused) {
        Resources::Update();
        _backend->BeginFrame();
        _scene.Tick();
        _backend->EndFrame();
        _backend->Present();
    }
    // Paused passes count too: with --frames 10 the loop ends after ten passes even if some drew
    // nothing.
    ++_framesRun;
    // Catches a quit requested during the tick, without sleeping in Pace first.
    if (_quitRequested || Device::QuitRequested() ||
        (_options.Frames >= 0 && _framesRun >= _options.Frames)) {
        End();
        return false;
    }
    Pace();
    return true;
}

void App::End() {
    if (!_begun) return;
    // Cleared first, so a quit handler that calls End again returns at once. The scene is then
    // emptied while the backend, clock and current pointers are still valid, and only afterwards
    // are those released.
    _begun = false;
    _running = false;
    _scene.BroadcastApplicationQuit();
    if (!Settings::Save()) Console::Error("App: settings could not be saved");
    _scene.Reset();
    _backend->Shutdown();
    Time::SetClock(_previousClock);
    Scene::SetCurrent(_previousScene);
    if (g_app == this) g_app = nullptr;
}

int App::Run(const EntryFactory& addEntry) {
    if (!Begin(addEntry)) return 1;
    while (Frame()) {
    }
    return 0;
}

int App::AddEventListener(EventListener listener) {
    int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void App::RemoveEventListener(int id) {
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
        if (it->first == id) {
            _listeners.erase(it);
            return;
        }
    }
}

// The app's own state changes before the listeners run, so a listener for Pause already sees
// Paused() true.
void App::HandleEvent(const AppEvent& e) {
    switch (e.Type) {
        case AppEventType::Quit:
            _quitRequested = true;
            break;
        case AppEventType::Pause:
            SetPaused(true);
            break;
        case AppEventType::Resume:
            SetPaused(false);
            break;
        case AppEventType::Resize:
            Device::SetScreenSize(e.Width, e.Height);
            break;
        default:
            break;
    }
    for (size_t i = 0; i < _listeners.size(); ++i)
        Guarded("an event listener", [&] { _listeners[i].second(e); });
}

void App::SetPaused(bool paused) {
    // A repeated Pause or Resume is dropped, so components are told only of real changes.
    if (_paused == paused) return;
    _paused = paused;
    _scene.BroadcastApplicationPause(paused);
    // The process may be killed while in the background; keep what the player chose.
    if (paused) Settings::Save();
}

void App::Pace() {
    if (_options.VirtualClock || _options.TargetFrameRate <= 0 || !_backend->WantsFramePacing()) return;
    double frame = 1.0 / _options.TargetFrameRate;
    // The deadline moves by one frame from the previous deadline, not from now, so small delays
    // are made up by shorter sleeps. At 60 fps a frame is about 16.7 ms; after 10 ms of work the
    // sleep is about 6.7 ms. Only a lag above four frames, about 67 ms, resets the schedule.
    _nextFrameAt += frame;
    double now = _clock->RealtimeSinceStartup();
    if (_nextFrameAt > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(_nextFrameAt - now));
    } else if (now - _nextFrameAt > frame * 4) {
        _nextFrameAt = now;  // fell far behind: do not race to catch up
    }
}

}  // namespace engine
