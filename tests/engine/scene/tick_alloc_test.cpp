/*
 * Runs a scene of 200 parent and child pairs and expects 100 frames to pass without a heap
 * allocation. The parents move and read back their world position in each frame, so the counted
 * frames do real work.
 */
#include <gtest/gtest.h>

#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"
#include "tests/engine/core/alloc_counter.h"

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
    // Counting begins only here, so that what building and starting the scene allocates is left
    // out.
    testutil::AllocationCount count;
    for (int i = 0; i < 100; ++i) scene.Tick();
    EXPECT_EQ(count.Stop(), 0);
}

}  // namespace
