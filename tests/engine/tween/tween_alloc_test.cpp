// Running tweens step without touching the heap: frame after frame the facility reuses what
// it has.

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "tests/engine/core/alloc_counter.h"

namespace engine {
namespace {

TEST(TweenAllocationTest, SteadyStateFramesAllocateNothing) {
    TweenSettings s;
    s.AutoUpdate = false;
    Tweens::Init(s);
    Tweens::Clear();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 20; ++i) objects.push_back(GameObject::Create("T"));
    float sink = 0.0f;
    auto makeRound = [&] {
        for (auto* go : objects) {
            Tweens::LocalMove(go, {1, 2, 0}, 0.5f).SetEase(Ease::OutBack);
            Tweens::Path(go, {{1, 1, 0}, {2, 0, 0}}, 0.5f, 5);
        }
        auto seq = Tweens::Sequence();
        seq.Append(Tweens::Value(0.0f, 1.0f, 0.25f, [&sink](float v) { sink += v; })).AppendInterval(0.1f);
    };
    makeRound();
    for (int f = 0; f < 40; ++f) Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);  // warm: all ended, pooled

    makeRound();  // creating tweens may allocate (callbacks); stepping them must not
    testutil::AllocationCount count;
    for (int f = 0; f < 40; ++f) Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    Tweens::Clear();
    Scene::Current().Reset();
}

}  // namespace
}  // namespace engine
