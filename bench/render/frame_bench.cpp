// One frame at 720 x 1280, drawn by the headless software renderer, of two screens: the
// reference level scene (100 board sprites under a mask, a full-screen HUD window of about 40
// elements and texts, 20 running tweens) and the packaged launch screen (large tinted, drifting
// background blobs, sparkles and gradient titles under its named animations). Also reports the
// peak memory of the process with the scene loaded and what sprite and text textures take of it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "engine/prefab/component_registry.h"
#include "engine/prefab/prefab.h"
#include "engine/render/compositor.h"
#include "engine/render/render_components.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_library.h"
#include "engine/render/text.h"
#include "engine/render/text_rasterizer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "reference_scene.h"
#include "ui/adapt/adapt_components.h"

namespace {

using namespace engine;

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void RunFrames(benchmark::State& state, bool popup, bool changingScore) {
    Scene scene("Bench");
    Scene::SetCurrent(&scene);
    Device::SetScreenSize(720, 1280);
    SpriteLibrary::Instance().SetArtDir(std::string(MT_SOURCE_ROOT) + "/content/Art");
    TweenSettings ts;
    ts.AutoUpdate = false;
    Tweens::Init(ts);
    testing::ReferenceScene ref = testing::BuildReferenceScene(popup);
    for (GameObject* go : ref.Animated)
        Tweens::Scale(go, go->GetTransform()->LocalScale().x * 1.08f, 0.6f).SetLoops(-1, LoopType::Yoyo);
    Text* score = nullptr;
    if (GameObject* s = ref.Hud->GetTransform()->Find("Score/Value")
                            ? ref.Hud->GetTransform()->Find("Score/Value")->GetGameObject()
                            : nullptr)
        score = s->GetComponent<Text>();
    FrameBuffer fb(720, 1280);
    SceneRenderer renderer;
    scene.Tick();
    renderer.Render(fb);  // first frame rasterises sprites and texts
    int frame = 0;
    for (auto _ : state) {
        Tweens::Update(1.0f / 60, 1.0f / 60);
        if (changingScore && score) score->SetText(std::to_string(12450 + frame * 10));
        scene.Tick();
        renderer.Render(fb);
        benchmark::DoNotOptimize(fb.Color().Pixels.data());
        ++frame;
    }
    state.counters["tweens"] = Tweens::ActiveCount();
    state.counters["sprites"] = renderer.Stats().Sprites;
    state.counters["graphics"] = renderer.Stats().Graphics;
    state.counters["quads"] = renderer.Stats().Quads;
    state.counters["hud_elements"] = ref.HudElements;
    state.counters["peak_rss_MB"] = PeakRssMb();
    state.counters["sprite_tex_MB"] = SpriteLibrary::Instance().TextureBytes() / 1048576.0;
    state.counters["text_cache_MB"] = TextRasterizer::Instance().CacheBytes() / 1048576.0;
    Tweens::Clear();
    scene.Reset();
    Scene::SetCurrent(nullptr);
}

// The launch screen as the client opens it: the packaged window, its animations stepped by a
// fixed 1/60 s clock.
void BM_LaunchFrame(benchmark::State& state) {
    static const bool registered = [] {
        RegisterRenderComponents();
        prefab::RegisterAnimPrefabComponents(prefab::ComponentRegistry::Instance());
        ui::RegisterAdaptComponents();
        Paths::SetContentDir(std::string(MT_SOURCE_ROOT) + "/content");
        Resources::Rebuild();
        return true;
    }();
    (void)registered;
    Scene scene("Bench");
    Scene::SetCurrent(&scene);
    Device::SetScreenSize(720, 1280);
    SpriteLibrary::Instance().SetArtDir(std::string(MT_SOURCE_ROOT) + "/content/Art");
    VirtualClock clock(1.0f / 60);
    Time::SetClock(&clock);
    std::vector<std::string> faults;
    auto data = Resources::Load("Fixed/UILaunchWnd");
    auto wnd = data ? prefab::Prefab::Parse(data->Text(), "Fixed/UILaunchWnd", &faults) : nullptr;
    if (!wnd || !wnd->Instantiate(nullptr, true, &faults) || !faults.empty()) {
        state.SkipWithError(faults.empty() ? "the launch screen did not load" : faults.front().c_str());
        Time::SetClock(nullptr);
        Scene::SetCurrent(nullptr);
        return;
    }
    FrameBuffer fb(720, 1280);
    SceneRenderer renderer;
    scene.Tick();
    renderer.Render(fb);  // first frame rasterises sprites and texts
    for (auto _ : state) {
        clock.Step();
        scene.Tick();
        renderer.Render(fb);
        benchmark::DoNotOptimize(fb.Color().Pixels.data());
    }
    state.counters["graphics"] = renderer.Stats().Graphics;
    state.counters["quads"] = renderer.Stats().Quads;
    state.counters["peak_rss_MB"] = PeakRssMb();
    state.counters["sprite_tex_MB"] = SpriteLibrary::Instance().TextureBytes() / 1048576.0;
    state.counters["text_cache_MB"] = TextRasterizer::Instance().CacheBytes() / 1048576.0;
    scene.Reset();
    Time::SetClock(nullptr);
    Scene::SetCurrent(nullptr);
}

void BM_ReferenceFrame(benchmark::State& state) { RunFrames(state, false, false); }
void BM_ReferenceFrameWithPopup(benchmark::State& state) { RunFrames(state, true, false); }
void BM_ReferenceFrameScoreChangesEveryFrame(benchmark::State& state) { RunFrames(state, false, true); }

BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReferenceFrameWithPopup)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReferenceFrameScoreChangesEveryFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_LaunchFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
