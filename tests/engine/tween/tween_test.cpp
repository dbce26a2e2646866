/*
 * Checks tweens by stepping time by hand and reading the values they have reached. The fixture
 * switches automatic updating off, so time passes only when a test calls Tweens::Update with a
 * scaled and an unscaled step. Tweens are held in one facility shared by the tests, which is why
 * it is cleared both before and after each one. Teardown drops the tweens before it resets the
 * scene that owns the objects they move.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "engine/tween/catmull_rom_path.h"
#include "engine/tween/ease.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        TweenSettings s;
        s.AutoUpdate = false;  // the test steps time itself
        Tweens::Init(s);
        // The exact counts in the recycling test depend on starting with nothing left from an
        // earlier test.
        Tweens::Clear();
        go = GameObject::Create("T");
    }
    void TearDown() override {
        Tweens::Clear();
        Scene::Current().Reset();
    }
    // Steps in 0.1 s frames.
    static void Run(float seconds, float frame = 0.1f) {
        // The small margin keeps rounding from adding a frame when the summed steps land just
        // short of the goal. A time that is no multiple of the frame is rounded up: 0.25 takes
        // three frames of 0.1.
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame) Tweens::Update(frame, frame);
    }
    GameObject* go = nullptr;
};

TEST(EaseTest, KeyPoints) {
    struct Case {
        Ease E;
        float T;
        float Want;
    };
    // Default at 0.5 gives 0.75, which is 1 - (1 - 0.5) squared, a quadratic slowing down.
    // InOutSine at 0.25 gives (1 - cos(45 degrees)) / 2, about 0.1464.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},    {Ease::Default, 0.5f, 0.75f},
        {Ease::InOutSine, 0.5f, 0.5f},   {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InOutBounce, 0.5f, 0.5f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InOutBack, 0.5f, 0.5f},   {Ease::OutBack, 0.0f, 0.0f},
        {Ease::OutBack, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.E));
        EXPECT_NEAR(EvaluateEase(c.E, c.T), c.Want, 1e-4f);
    }
    // Back eases overshoot (out-back past 1 late, in-out-back below 0 early); every ease ends exactly.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.05f);
    EXPECT_LT(EvaluateEase(Ease::InOutBack, 0.15f), -0.05f);
    // Goes through the enum by number, so an ease added after InOutBounce would not be covered.
    // The comparison is exact because a finished tween has to land on its target and not merely
    // near it.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(static_cast<Ease>(e), 1.0f), 1.0f);
    }
}

TEST_F(TweenTest, MoveTimingDelayAndCompletion) {
    go->GetTransform()->SetLocalPosition({0, 0, 5});
    int done = 0;
    Tweens::LocalMoveX(go, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++done; });
    Run(0.5f);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 0.0f);  // still waiting
    // The first half second was used up by the delay; this one is half of the move, so x is 5.
    Run(0.5f);
    EXPECT_NEAR(go->GetTransform()->LocalPosition().x, 5.0f, 1e-4f);
    EXPECT_EQ(go->GetTransform()->LocalPosition().z, 5.0f);  // a single-axis move leaves the others
    // One frame more than needed, so that rounding in the summed time cannot leave the tween just
    // short of its end.
    Run(0.6f);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 10.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, UnscaledTimeIgnoresTheTimeScale) {
    float scaled = 0.0f, unscaled = 0.0f;
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaled();
    for (int i = 0; i < 5; ++i) Tweens::Update(0.0f, 0.1f);  // game paused, real time runs
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
}

TEST_F(TweenTest, SequenceAppendJoinIntervalAndCallbacks) {
    auto* other = GameObject::Create("O");
    std::vector<std::string> log;
    auto seq = Tweens::Sequence();
    seq.Append(Tweens::LocalMoveX(go, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
           log.push_back("move");
       }))
        .Join(Tweens::Scale(other, 2.0f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("cb"); })
        .Append(Tweens::LocalMoveY(go, 3.0f, 1.0f).SetEase(Ease::Linear))
        .OnComplete([&] { log.push_back("seq"); });
    // The first move takes 0 to 1 s with the scale alongside it, the interval lasts to 1.5, the
    // callback falls there and the second move ends at 2.5. The joined tween is shorter than the
    // move, so it adds nothing.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Run(0.5f);
    EXPECT_NEAR(go->GetTransform()->LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_NEAR(other->GetTransform()->LocalScale().x, 2.0f, 1e-4f);  // joined: ran alongside
    // Now at 1.4 s, inside the interval: the first move has reported, the callback has not.
    Run(0.9f);
    EXPECT_EQ(log, (std::vector<std::string>{"move"}));
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().y, 0.0f);  // the interval holds the next step
    // Now at 2.0 s, half a second into the second move, so y is half of 3.
    Run(0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "cb"}));
    EXPECT_NEAR(go->GetTransform()->LocalPosition().y, 1.5f, 1e-4f);
    Run(0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "cb", "seq"}));
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().y, 3.0f);
}

TEST_F(TweenTest, KillStopsAndCompleteJumpsToTheEnd) {
    int done = 0;
    auto a = Tweens::LocalMoveX(go, 10.0f, 1.0f).OnComplete([&] { ++done; });
    Run(0.2f);
    // No ease was chosen, so the value is read instead of worked out; it only matters that it
    // stays the same after the kill.
    float x = go->GetTransform()->LocalPosition().x;
    a.Kill();
    Run(1.0f);
    EXPECT_EQ(go->GetTransform()->LocalPosition().x, x);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(a.IsActive());

    auto b = Tweens::LocalMoveY(go, 4.0f, 1.0f).OnComplete([&] { ++done; });
    // Sets the end value and runs the callback within the call, with no Update needed. The count
    // of 1 comes from this tween alone, since the killed one did not report.
    b.Complete();
    EXPECT_EQ(go->GetTransform()->LocalPosition().y, 4.0f);
    EXPECT_EQ(done, 1);

    Tweens::Scale(go, 3.0f, 1.0f);
    Tweens::LocalMoveZ(go, 3.0f, 1.0f);
    // The two tweens from before have already ended, so only the scale and the z move are counted.
    EXPECT_EQ(Tweens::Kill(go), 2);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenQuietly) {
    int done = 0;
    Tweens::LocalMove(go, {1, 1, 1}, 1.0f).OnComplete([&] { ++done; });
    Run(0.3f);
    Object::DestroyImmediate(go);
    go = nullptr;
    Run(1.0f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoLoopsComeBack) {
    float v = -1.0f;
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
    // The second loop runs backwards, so at 1.5 s the value is back to 0.5. Past 2 s it rests at
    // the start value, not at the end value.
    Run(1.5f);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    Run(0.6f);
    EXPECT_EQ(v, 0.0f);
}

TEST_F(TweenTest, ColourAndFadeTweens) {
    Color c{1, 0, 0, 1};
    Tweens::Fade([&] { return c; }, [&](Color n) { c = n; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    EXPECT_EQ(c.r, 1.0f);
    // The fade has half a second left, so both tweens write to c until they end. The colour
    // expected below is that of the newer one, alpha included.
    Tweens::To([&] { return c; }, [&](Color n) { c = n; }, Color{0, 0, 1, 1}, 0.5f);
    Run(0.6f);
    EXPECT_EQ(c, (Color{0, 0, 1, 1}));
}

TEST_F(TweenTest, PathPassesThroughItsPointsAtConstantSpeed) {
    go->GetTransform()->SetPosition({0, 0, 0});
    // The list leaves out the start: the path begins at the object's current position.
    Tweens::Path(go, {{1, 1, 1}, {2, 0, 2}}, 1.0f, 5).SetEase(Ease::Linear);
    Vector3 last = go->GetTransform()->Position();
    float minStep = 1e9f, maxStep = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Tweens::Update(0.1f, 0.1f);
        Vector3 p = go->GetTransform()->Position();
        float step = Vector3::Distance(p, last);
        minStep = std::min(minStep, step);
        maxStep = std::max(maxStep, step);
        last = p;
    }
    EXPECT_NEAR(Vector3::Distance(last, {2, 0, 2}), 0.0f, 1e-4f);
    // Equal time steps should cover nearly equal distances. They are measured as straight lines
    // between samples, which cut the bends short, so some spread is allowed.
    EXPECT_LT(maxStep / minStep, 1.15f);

    CatmullRomPath path;
    path.Build({{0, 0, 0}, {1, 1, 1}, {2, 0, 2}}, 5);
    // Segment 1 begins at the middle of the three points, so its parameter 0 has to give that
    // point.
    EXPECT_NEAR(Vector3::Distance(path.SegmentPoint(1, 0.0f), {1, 1, 1}), 0.0f, 1e-5f);
}

TEST_F(TweenTest, FinishedTweensAreRecycled) {
    float sink = 0.0f;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            Tweens::Value(0.0f, 1.0f, 0.2f, [&](float v) { sink += v; });
            Tweens::Path(go, {{1, 0, 0}, {2, 1, 0}}, 0.2f, 5);
        }
        Run(0.3f);
    }
    // One round makes 20 value and 20 path tweens. Later rounds take back the finished ones, so
    // three rounds need 40 and not 120.
    EXPECT_EQ(Tweens::AllocatedCount(), 40);
    EXPECT_EQ(Tweens::PooledCount(), 40);
    // A handle to a recycled tween does nothing.
    auto h = Tweens::Value(0.0f, 1.0f, 0.1f, [](float) {});
    Run(0.2f);
    auto reused = Tweens::Value(0.0f, 1.0f, 5.0f, [](float) {});
    // The tween behind h has ended and may now be serving reused. The old handle has to be
    // recognised as stale, or this would stop a tween it never belonged to.
    h.Kill();
    EXPECT_TRUE(reused.IsActive());
}

TEST_F(TweenTest, TweensMadeInACallbackStartNextFrame) {
    float v = 0.0f;
    Tweens::DelayedCall(
        0.1f, [&] { Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear); });
    // This step fires the delayed call, which creates the value tween in the middle of the update.
    // Had the new tween been stepped at once, v would already be 0.1; instead it starts with the
    // next step, and 0.25 s of 1 s gives 0.25.
    Tweens::Update(0.1f, 0.1f);
    EXPECT_EQ(v, 0.0f);
    Tweens::Update(0.25f, 0.25f);
    EXPECT_NEAR(v, 0.25f, 1e-4f);
}

}  // namespace
}  // namespace engine
