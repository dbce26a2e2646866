// The settings, rating, redeem-code, guide and advert-simulator windows in the whole client
// frame, drawn at 720 x 1280 by the software renderer on one thread: each window opened the
// first time in the process (its layout read, its sprites drawn) and again from the cache.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/offscreen_backend.h"
#include "framework/boot/engine_boot.h"
#include "framework/event/event_mgr.h"
#include "framework/sys/sys_mgr.h"
#include "game/boot.h"
#include "game/event_args.h"
#include "game/net/net_settings.h"
#include "game/systems/guide/guide_sys.h"
#include "game/systems/sdk/sdk_service.h"
#include "game/systems/setting/setting_sys.h"

namespace {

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

// One client for the whole run, so the first opens really are the first.
struct Client {
    Client() {
        game::NetSettings s = game::NetSettings::Defaults();
        s.game_server_url = "http://127.0.0.1:9";  // nothing is asked of a server
        game::NetSettings::SetCurrent(s);
        engine::AppOptions o;
        o.CacheDir = (std::filesystem::temp_directory_path() / "mt_meta2_bench_cache").string();
        o.Headless = true;
        o.Backend = "offscreen";
        o.VirtualClock = true;
        o.Seed = 2;
        app = std::make_unique<engine::App>(o, std::make_unique<engine::OffscreenBackend>());
        app->Begin([](engine::GameObject& go) -> engine::Component* { return go.AddComponent<Entry>(); });
        app->Frame();
    }
    ~Client() {
        if (app) app->End();
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    template <class T>
    static T* Sys() {
        return fw::SysMgr::GetInstance()->GetSys<T>();
    }
    static Client& Get() {
        if (!s_client) s_client = std::make_unique<Client>();
        return *s_client;
    }
    // The game quits before main returns, while the caches it was built over still stand
    // (function statics made during the boot go before a static client would).
    static void Quit() { s_client.reset(); }
    std::unique_ptr<engine::App> app;
    inline static std::unique_ptr<Client> s_client;
};

struct WindowCase {
    std::function<void()> open;
    std::function<void()> close;
};

WindowCase Setting() {
    return {[] {
                game::SettingEventArg arg;
                arg.BackLobby = true;
                fw::EventMgr::GetInstance()->SendEvent(game::EventId::ShowSetting, &arg);
            },
            [] { Client::Sys<game::SettingSys>()->OnSettingPopUpAction("Close", {}); }};
}
WindowCase Rate() {
    return {[] { Client::Sys<game::SettingSys>()->OnSettingPopUpAction("GoRate", {}); },
            [] { Client::Sys<game::SettingSys>()->OnRatePopUpAction("Close", {}); }};
}
WindowCase CdKey() {
    return {[] { Client::Sys<game::SettingSys>()->OnSettingPopUpAction("GoCdKey", {}); },
            [] { Client::Sys<game::SettingSys>()->OnCdKeyPopUpAction("Close", {}); }};
}
WindowCase Guide() {
    return {[] { fw::EventMgr::GetInstance()->SendEvent(game::EventId::OpenGuide); },
            [] { Client::Sys<game::GuideSys>()->OnPopUpAction("ClosePopUp", {}); }};
}
// The simulator window and its blocker, ended as a skipped video ends.
WindowCase AdSimulator() {
    return {[] { game::SdkService::GetInstance()->ShowAd(game::AdType::RewardedVideo, nullptr, ""); },
            [] { game::SdkService::GetInstance()->Simulator()->OnFormAction("CancelRV", {}); }};
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The open and its first drawn frame, in the main thread's CPU time (the build machine is shared,
// so its wall time says more about the neighbours); the close and its frame are not counted.
void Open(benchmark::State& state, const WindowCase& w) {
    Client& c = Client::Get();
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        w.open();
        c.app->Frame();
        state.SetIterationTime(ThreadCpuSeconds() - c0);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        w.close();
        c.app->Frame();
    }
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000 / static_cast<double>(state.iterations()));
}

void BM_SettingOpenFirst(benchmark::State& s) { Open(s, Setting()); }
void BM_RateOpenFirst(benchmark::State& s) { Open(s, Rate()); }
void BM_CdKeyOpenFirst(benchmark::State& s) { Open(s, CdKey()); }
void BM_GuideOpenFirst(benchmark::State& s) { Open(s, Guide()); }
void BM_AdSimulatorOpenFirst(benchmark::State& s) { Open(s, AdSimulator()); }
void BM_SettingOpenCached(benchmark::State& s) { Open(s, Setting()); }
void BM_RateOpenCached(benchmark::State& s) { Open(s, Rate()); }
void BM_CdKeyOpenCached(benchmark::State& s) { Open(s, CdKey()); }
void BM_GuideOpenCached(benchmark::State& s) { Open(s, Guide()); }
void BM_AdSimulatorOpenCached(benchmark::State& s) { Open(s, AdSimulator()); }

// First opens come first in the run, once each.
BENCHMARK(BM_SettingOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RateOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CdKeyOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdSimulatorOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RateOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CdKeyOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdSimulatorOpenCached)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Client::Quit();
    benchmark::Shutdown();
    return 0;
}
