#pragma once
// What the meta systems' window benchmarks share: the whole client booted headless on the
// offscreen renderer (one per process, so a first open is really the first), the timing of
// one open with its first drawn frame, and a main that quits the client before the process's
// static caches go (a client held in a function static would be torn down after them).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/offscreen_backend.h"
#include "framework/boot/engine_boot.h"
#include "framework/sys/sys_mgr.h"
#include "game/boot.h"
#include "game/net/net_settings.h"

namespace metabench {

// The game's boot, without its states: every manager and system, no launch screen.
class Entry : public engine::Component {
public:
    void Start() override {
        game::Boot::StartFramework(*this);
        game::Boot().InitLogic(true);
    }
    void Update() override { game::Boot::ServiceFrame(); }
    void OnApplicationQuit() override {
        game::Boot().InitLogic(false);
        fw::EngineBoot::Over();
    }
};

class BenchClient {
public:
    // cacheName: the client's own cache folder under the temporary directory.
    BenchClient(const std::string& cacheName, std::uint32_t seed) {
        game::NetSettings s = game::NetSettings::Defaults();
        s.game_server_url = "http://127.0.0.1:9";  // nothing is asked of a server
        game::NetSettings::SetCurrent(s);
        engine::AppOptions o;
        o.CacheDir = (std::filesystem::temp_directory_path() / cacheName).string();
        o.Headless = true;
        o.Backend = "offscreen";
        o.VirtualClock = true;
        o.Seed = seed;
        app = std::make_unique<engine::App>(o, std::make_unique<engine::OffscreenBackend>());
        app->Begin([](engine::GameObject& go) -> engine::Component* { return go.AddComponent<Entry>(); });
        app->Frame();
    }
    ~BenchClient() {
        if (app) app->End();
    }
    BenchClient(const BenchClient&) = delete;
    BenchClient& operator=(const BenchClient&) = delete;

    template <class T>
    static T* Sys() {
        return fw::SysMgr::GetInstance()->GetSys<T>();
    }

    std::unique_ptr<engine::App> app;
};

struct WindowCase {
    std::function<void()> open;
    std::function<void()> close;
};

inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The open and its first drawn frame, in the main thread's CPU time (the build machine is shared,
// so its wall time says more about the neighbours); the close and its frame are not counted.
inline void OpenWindow(benchmark::State& state, engine::App& app, const WindowCase& w) {
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        w.open();
        app.Frame();
        state.SetIterationTime(ThreadCpuSeconds() - c0);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        w.close();
        app.Frame();
    }
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000 / static_cast<double>(state.iterations()));
}

// The benchmarks, then quit() (the client's teardown) while everything it was built over stands.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& quit) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    quit();
    benchmark::Shutdown();
    return 0;
}

}  // namespace metabench
