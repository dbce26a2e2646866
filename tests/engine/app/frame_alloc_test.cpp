/*
 * Checks that an app which has warmed up runs its frames without touching the heap.
 */
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "tests/engine/core/alloc_counter.h"

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { GetTransform()->SetLocalEulerAngles({0, 0, engine::Time::DeltaTime() * ++_n}); }
    int _n = 0;
};

TEST(AppFrame, SteadyFramesAllocateNothing) {
    engine::AppOptions o;
    o.VirtualClock = true;
    engine::App app(o, std::make_unique<engine::HeadlessBackend>());
    ASSERT_TRUE(app.Begin([](engine::GameObject& boot) { return boot.AddComponent<Spinner>(); }));
    // First-time allocations happen in these three frames, before counting begins with the
    // construction of AllocationCount.
    for (int i = 0; i < 3; ++i) app.Frame();
    testutil::AllocationCount count;
    for (int i = 0; i < 100; ++i) app.Frame();
    EXPECT_EQ(count.Stop(), 0);
    app.End();
}

}  // namespace
