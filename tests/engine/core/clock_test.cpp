/*
 * Checks calendar conversion, the virtual clock and the static Time functions against fixed
 * values. The clock tests step a VirtualClock by hand, so nothing depends on the machine's time.
 * The Time test installs its own clock globally and takes it out again.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

namespace {

using engine::LocalDateTime;

TEST(LocalDateTime, TicksMatchTheCalendar) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        int64_t ticks;
        int dayOfWeek;
    };
    // A tick is 100 ns counted from the start of year 1. In the leap day row, 15.25 seconds are
    // 152500000 ticks, which are the last digits of its value.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, 1},                            // Monday, the origin
        {2001, 1, 1, 0, 0, 0, 0, 631139040000000000, 1},        // Monday
        {2024, 2, 29, 12, 30, 15, 250, 638448066152500000, 4},  // leap day, Thursday
        {2026, 12, 23, 4, 27, 0, 0, 639335968200000000, 3},     // Wednesday
    };
    for (const Case& c : cases) {
        LocalDateTime t = LocalDateTime::Make(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(t.Ticks, c.ticks) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek) << c.y << "-" << c.mo << "-" << c.d;
        LocalDateTime back = LocalDateTime::FromTicks(c.ticks);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.mo);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(back.hour, c.h);
        EXPECT_EQ(back.minute, c.mi);
        EXPECT_EQ(back.second, c.s);
        EXPECT_EQ(back.millisecond, c.ms);
    }
}

TEST(VirtualClock, EveryStepAdvancesTimeDateAndUnixTimeByTheFixedDelta) {
    engine::VirtualClock clock(0.25f);
    clock.SetUnixTimeMs(1'000'000);  // also moves the date; the explicit date below wins
    clock.SetNow(LocalDateTime::Make(2024, 2, 28, 23, 59, 59, 500));
    EXPECT_EQ(clock.FrameCount(), 0);
    EXPECT_EQ(clock.UnscaledDeltaTime(), 0.0f);
    // Four steps of 0.25 s turn 23:59:59.500 into 00:00:00.500 of the next day.
    for (int i = 0; i < 4; ++i) clock.Step();
    EXPECT_EQ(clock.FrameCount(), 4);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(clock.RealtimeSinceStartup(), 1.0);
    EXPECT_EQ(clock.UnixTimeMs(), 1'001'000);
    LocalDateTime now = clock.Now();
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 29);  // rolled over midnight onto the leap day
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.millisecond, 500);

    clock.Advance(86400.0);  // a whole day without a frame
    EXPECT_EQ(clock.FrameCount(), 4);
    EXPECT_EQ(clock.Now().month, 3);
    EXPECT_EQ(clock.Now().day, 1);
}

TEST(VirtualClock, ThousandsOfSixtiethsKeepWholeSeconds) {
    engine::VirtualClock clock(1.0f / 60.0f);
    clock.SetNow(LocalDateTime::Make(2026, 1, 1));
    // 36000 steps make ten minutes. One step is about 166666.67 ticks, so dropping the fraction
    // each time would lose some 2.4 ms and leave the clock in minute 9.
    for (int i = 0; i < 60 * 600; ++i) clock.Step();
    LocalDateTime now = clock.Now();
    EXPECT_EQ(now.minute, 10);
    EXPECT_EQ(now.second, 0);
    EXPECT_NEAR(clock.RealtimeSinceStartup(), 600.0, 1e-3);
}

TEST(Time, TimeScaleScalesOnlyTheScaledDelta) {
    engine::VirtualClock clock(0.5f);
    engine::Time::SetClock(&clock);
    clock.Step();
    // The 0.5 s step doubles to 1.0 in DeltaTime, while the unscaled and real times stay at 0.5.
    engine::Time::SetTimeScale(2.0f);
    EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(engine::Time::RealtimeSinceStartup(), 0.5);
    EXPECT_EQ(engine::Time::FrameCount(), 1);
    EXPECT_EQ(engine::Time::NowTicks(), clock.Now().Ticks);
    engine::Time::SetTimeScale(1.0f);
    // The clock is a local that Time only points to, so it must be removed before the test
    // returns.
    engine::Time::SetClock(nullptr);
    EXPECT_EQ(&engine::Time::GetClock() == &clock, false);
}

}  // namespace
