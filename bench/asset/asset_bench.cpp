// Making and giving back a full-screen window, with and without the cache, and the per-frame
// cost of running tweens and named animations.

#include <benchmark/benchmark.h>

#include "asset/asset_mgr.h"
#include "engine/anim/animation_player.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "framework/res/res_mgr.h"

namespace {

const char* kWindow = "Reference/UIReferenceWnd";

asset::AssetMgr* Service() {
    static asset::AssetMgr* mgr = [] {
        engine::Console::SetMuted(true);
        engine::Paths::SetContentDir("");
        engine::Resources::Rebuild();
        fw::ResMgr::GetInstance();
        return asset::AssetMgr::GetInstance();
    }();
    return mgr;
}

// Life 2: every round parses nothing (the prefab is kept parsed) but builds and destroys the
// whole hierarchy of 60 objects with images and texts.
void BM_WindowPrefabInstantiateAndDestroy(benchmark::State& state) {
    asset::AssetMgr* mgr = Service();
    for (auto _ : state) {
        auto wnd = mgr->LoadInstantiateAsset(kWindow, asset::kLifeDestroy);
        benchmark::DoNotOptimize(wnd.get());
        mgr->Unload(wnd);
        engine::Scene::Current().Tick();  // deferred destruction happens at the end of the frame
    }
}
BENCHMARK(BM_WindowPrefabInstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

// Life 1: after the first round the window comes back from the cache.
void BM_WindowPrefabFromCache(benchmark::State& state) {
    asset::AssetMgr* mgr = Service();
    mgr->Unload(mgr->LoadInstantiateAsset(kWindow, asset::kLifeCache));
    for (auto _ : state) {
        auto wnd = mgr->LoadInstantiateAsset(kWindow, asset::kLifeCache);
        benchmark::DoNotOptimize(wnd.get());
        mgr->Unload(wnd);
    }
    mgr->UnloadAllUnusedAssets();
    engine::Scene::Current().Tick();
}
BENCHMARK(BM_WindowPrefabFromCache)->Unit(benchmark::kMicrosecond);

// The loader alone: JSON already parsed, hierarchy built and destroyed.
void BM_PrefabInstantiateOnly(benchmark::State& state) {
    Service();
    auto data = engine::Resources::Load(kWindow);
    auto prefab = engine::prefab::Prefab::Parse(data->Text(), kWindow);
    for (auto _ : state) {
        engine::GameObject* go = prefab->Instantiate(nullptr, false);
        engine::Object::DestroyImmediate(go);
    }
}
BENCHMARK(BM_PrefabInstantiateOnly)->Unit(benchmark::kMicrosecond);

// One frame of N running tweens (moves with eases) on N objects; no allocation once warm.
void BM_TweenFrame(benchmark::State& state) {
    engine::TweenSettings s;
    s.AutoUpdate = false;
    engine::Tweens::Init(s);
    int n = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(engine::GameObject::Create("T"));
    for (auto* go : objects) engine::Tweens::LocalMove(go, {5, 5, 0}, 1e6f).SetEase(engine::Ease::OutBack);
    for (auto _ : state) engine::Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);
    engine::Tweens::Clear();
    engine::Scene::Current().Reset();
}
BENCHMARK(BM_TweenFrame)->Arg(20)->Arg(200);

// One frame of the reference monster's idle animation.
void BM_MonsterIdleFrame(benchmark::State& state) {
    asset::AssetMgr* mgr = Service();
    auto monster = mgr->LoadInstantiateAsset("Reference/RefMonster", asset::kLifeCache);
    auto* player = monster->Go()->GetComponent<engine::AnimationPlayer>();
    player->SetAnimation(0, "idle", true);
    for (auto _ : state) player->Step(1.0f / 60.0f);
    mgr->Unload(monster);
}
BENCHMARK(BM_MonsterIdleFrame);

}  // namespace

BENCHMARK_MAIN();
