/*
 * Pins down the random generator: its exact sequence for a seed, the bounds of its integer and
 * float ranges, and the replay of a saved state through the shared Random front end. Failures here
 * mean that recorded levels would no longer replay.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace {

using engine::RandomGenerator;

TEST(Random, SameSeedSameSequenceOnEveryPlatform) {
    // Pinned values: a level replays exactly only if these never change.
    RandomGenerator g(42);
    std::vector<uint32_t> got;
    for (int i = 0; i < 4; ++i) got.push_back(g.NextUInt());
    const std::vector<uint32_t> expected = {1543815037u, 1481044185u, 3710778427u, 2324458198u};
    EXPECT_EQ(got, expected);

    // All three draw once per turn and so stay in step. Seeds 7 and 8 may still agree by chance,
    // about once in a thousand draws, hence more than 90 of 100 rather than all.
    RandomGenerator a(7), b(7), c(8);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differ += x != c.Range(0, 1000);
    }
    EXPECT_GT(differ, 90);
}

TEST(Random, IntegerRangeIsHalfOpenAndCoversEveryValue) {
    struct Case {
        int min, max;
    };
    for (Case r : {Case{0, 1}, Case{0, 5}, Case{-3, 3}, Case{100, 104}}) {
        RandomGenerator g(1);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = g.Range(r.min, r.max);
            ASSERT_GE(v, r.min);
            ASSERT_LT(v, r.max);
            seen.insert(v);
        }
        // For {-3, 3} the values are -3 to 2, which makes 6.
        EXPECT_EQ(static_cast<int>(seen.size()), r.max - r.min);
    }
    RandomGenerator g(1);
    // An empty or reversed range gives min back.
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(5, 2), 5);
    // This span does not fit in an int, so it would catch a signed overflow.
    for (int i = 0; i < 100; ++i) {
        int v = g.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatsStayInsideInclusiveBounds) {
    RandomGenerator g(3);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        float v = g.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = g.Range(-2.0f, 2.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 2.0f);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

TEST(Random, InjectedGeneratorAndSavedStateReplay) {
    RandomGenerator mine(11);
    // mine is a local, so it is detached again before the test ends.
    engine::Random::SetGenerator(&mine);
    auto saved = engine::Random::GetState();
    int first = engine::Random::Range(0, 1'000'000);
    engine::Random::SetState(saved);
    EXPECT_EQ(engine::Random::Range(0, 1'000'000), first);
    engine::Random::SetGenerator(nullptr);
    EXPECT_NE(&engine::Random::Generator(), &mine);
}

}  // namespace
