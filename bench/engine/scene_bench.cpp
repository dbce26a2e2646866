// The scene's frame: Start/Update/LateUpdate over many components, transforms that move every
// frame, and the component lookups that windows and the board do.

#include <benchmark/benchmark.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"

namespace {

class Mover : public engine::Component {
public:
    void Update() override {
        _t += 0.016f;
        GetTransform()->SetLocalPosition({_t, 0, 0});
    }
    float _t = 0;
};

class Reader : public engine::Component {
public:
    void LateUpdate() override { benchmark::DoNotOptimize(GetTransform()->Position()); }
};

class Idle : public engine::Component {};

// n objects, each a mover with a child that reads its world position and an idle component.
void BM_SceneTick(benchmark::State& state) {
    engine::Scene scene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::GameObject* o = scene.CreateObject("o");
        o->AddComponent<Mover>();
        o->AddComponent<Idle>();
        engine::GameObject* c = scene.CreateObject("c", o);
        c->AddComponent<Reader>();
    }
    scene.Tick();
    for (auto _ : state) scene.Tick();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneTick)->Arg(100)->Arg(1000)->Arg(10000);

// World position at the bottom of a chain whose root moves every time.
void BM_DeepWorldPosition(benchmark::State& state) {
    engine::Scene scene("Bench");
    engine::GameObject* top = scene.CreateObject("top");
    engine::GameObject* o = top;
    for (int i = 0; i < state.range(0); ++i) {
        o = scene.CreateObject("n", o);
        o->GetTransform()->SetLocalPosition({1, 0, 0});
        o->GetTransform()->SetLocalEulerAngles({0, 0, 5});
    }
    float x = 0;
    for (auto _ : state) {
        top->GetTransform()->SetLocalPosition({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(o->GetTransform()->Position());
    }
}
BENCHMARK(BM_DeepWorldPosition)->Arg(8)->Arg(32);

// A window-sized tree: 10 panels of 20 rect-transformed children, looked up from the root.
void BM_GetComponentsInChildren(benchmark::State& state) {
    engine::Scene scene("Bench");
    engine::GameObject* root = scene.CreateObject("Wnd");
    root->AddComponent<engine::RectTransform>();
    for (int p = 0; p < 10; ++p) {
        engine::GameObject* panel = scene.CreateObject("panel", root);
        panel->AddComponent<engine::RectTransform>();
        for (int c = 0; c < 20; ++c) scene.CreateObject("item", panel)->AddComponent<engine::RectTransform>();
    }
    std::vector<engine::RectTransform*> out;
    for (auto _ : state) {
        out.clear();
        root->GetComponentsInChildren(out, true);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GetComponentsInChildren);

}  // namespace

BENCHMARK_MAIN();
