#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
}  // namespace

// Counts every allocation while counting is on; the pair below replaces the global ones.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Mover : public engine::Component {
public:
    void Update() override {
        _t += 0.016f;
        GetTransform()->SetLocalPosition({_t, 0, 0});
    }
    void LateUpdate() override { GetTransform()->Position(); }
    float _t = 0;
};

TEST(SceneTick, SteadyFramesAllocateNothing) {
    engine::Scene scene("Alloc");
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* o = scene.CreateObject("o");
        o->AddComponent<Mover>();
        engine::GameObject* c = scene.CreateObject("c", o);
        c->AddComponent<engine::RectTransform>();
    }
    for (int i = 0; i < 3; ++i) scene.Tick();  // first frames start everything
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) scene.Tick();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
