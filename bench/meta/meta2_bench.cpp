// The settings, rating, redeem-code, guide and advert-simulator windows in the whole client
// frame, drawn at 720 x 1280 by the software renderer on one thread: each window opened the
// first time in the process (its layout read, its sprites drawn) and again from the cache.

#include <memory>

#include "bench/meta/meta_bench_client.h"
#include "framework/event/event_mgr.h"
#include "game/event_args.h"
#include "game/systems/guide/guide_sys.h"
#include "game/systems/sdk/sdk_service.h"
#include "game/systems/setting/setting_sys.h"

namespace {

using metabench::BenchClient;
using metabench::WindowCase;

// Null until App() first runs. Returning the owning pointer by reference lets App() fill it and
// main empty it.
std::unique_ptr<BenchClient>& Client() {
    static std::unique_ptr<BenchClient> client;
    return client;
}
// Boots the client on the first call and returns the same app afterwards. No login data is loaded
// after the boot.
engine::App& App() {
    if (!Client()) Client() = std::make_unique<BenchClient>("mt_meta2_bench_cache", 2);
    return *Client()->app;
}

WindowCase Setting() {
    return {[] {
                game::SettingEventArg arg;
                arg.BackLobby = true;
                // The argument is passed by address and dies with the lambda, so the pointer must
                // not be kept beyond this call.
                fw::EventMgr::GetInstance()->SendEvent(game::EventId::ShowSetting, &arg);
            },
            [] { BenchClient::Sys<game::SettingSys>()->OnSettingPopUpAction("Close", {}); }};
}
// The open goes straight to the settings system's action handler, so this case does not run
// Setting()'s open first; the close goes to the rating window's own handler.
WindowCase Rate() {
    return {[] { BenchClient::Sys<game::SettingSys>()->OnSettingPopUpAction("GoRate", {}); },
            [] { BenchClient::Sys<game::SettingSys>()->OnRatePopUpAction("Close", {}); }};
}
WindowCase CdKey() {
    return {[] { BenchClient::Sys<game::SettingSys>()->OnSettingPopUpAction("GoCdKey", {}); },
            [] { BenchClient::Sys<game::SettingSys>()->OnCdKeyPopUpAction("Close", {}); }};
}
WindowCase Guide() {
    return {[] { fw::EventMgr::GetInstance()->SendEvent(game::EventId::OpenGuide); },
            [] { BenchClient::Sys<game::GuideSys>()->OnPopUpAction("ClosePopUp", {}); }};
}
// The simulator window and its blocker, ended as a skipped video ends.
WindowCase AdSimulator() {
    return {[] { game::SdkService::GetInstance()->ShowAd(game::AdType::RewardedVideo, nullptr, ""); },
            [] { game::SdkService::GetInstance()->Simulator()->OnFormAction("CancelRV", {}); }};
}

// App() is evaluated before OpenWindow's timed loop, so the boot triggered by the first benchmark
// stays out of that window's figure.
void Open(benchmark::State& state, const WindowCase& w) { metabench::OpenWindow(state, App(), w); }

void BM_SettingOpenFirst(benchmark::State& s) { Open(s, Setting()); }
void BM_RateOpenFirst(benchmark::State& s) { Open(s, Rate()); }
void BM_CdKeyOpenFirst(benchmark::State& s) { Open(s, CdKey()); }
void BM_GuideOpenFirst(benchmark::State& s) { Open(s, Guide()); }
void BM_AdSimulatorOpenFirst(benchmark::State& s) { Open(s, AdSimulator()); }
// Relies on the matching first-open benchmark having run earlier in the process; picked alone by a
// filter, its first pass is the first open.
void BM_SettingOpenCached(benchmark::State& s) { Open(s, Setting()); }
void BM_RateOpenCached(benchmark::State& s) { Open(s, Rate()); }
void BM_CdKeyOpenCached(benchmark::State& s) { Open(s, CdKey()); }
void BM_GuideOpenCached(benchmark::State& s) { Open(s, Guide()); }
void BM_AdSimulatorOpenCached(benchmark::State& s) { Open(s, AdSimulator()); }

// First opens come first in the run, once each.
BENCHMARK(BM_SettingOpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// In a full run the settings window has been opened before this, so anything the two share in a
// cache is already loaded and this figure leaves it out.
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

// The reset runs the client's destructor, which ends the app, after the benchmarks and before
// static destruction; on an empty pointer it does nothing.
int main(int argc, char** argv) {
    return metabench::RunBenchmarks(argc, argv, [] { Client().reset(); });
}
