#pragma once
// Time is injected: the frame loop owns a clock, everything else reads it through engine::Time.
// Tests and tools use a VirtualClock that advances a fixed delta per frame without sleeping.

#include <chrono>
#include <cstdint>

namespace engine {

// A local calendar date and time. Ticks are 100 ns units since 0001-01-01 00:00 local time.
struct LocalDateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int64_t Ticks = 0;

    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 864'000'000'000;

    // Builds a value from calendar fields (out-of-range fields are clamped) and fills Ticks.
    static LocalDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    // The calendar fields of a tick count.
    static LocalDateTime FromTicks(int64_t ticks);
    // 0 = Sunday .. 6 = Saturday.
    int DayOfWeek() const;
    int DayOfYear() const;
    LocalDateTime AddMilliseconds(int64_t ms) const { return FromTicks(Ticks + ms * kTicksPerMillisecond); }
};

// The local date and time of a Unix time in milliseconds, using the process's time zone.
LocalDateTime LocalDateTimeFromUnixMs(int64_t unixMs);

class Clock {
public:
    virtual ~Clock() = default;
    // Advances one frame; called once per frame by the loop before anything else runs.
    virtual void Step() = 0;
    // Seconds since the clock started, not affected by the time scale.
    virtual double RealtimeSinceStartup() const = 0;
    // Duration of the last frame in seconds. The time scale is applied by engine::Time.
    virtual float DeltaTime() const { return UnscaledDeltaTime(); }
    virtual float UnscaledDeltaTime() const = 0;
    virtual int64_t FrameCount() const = 0;
    virtual LocalDateTime Now() const = 0;
    virtual int64_t UnixTimeMs() const = 0;
};

// Wall clock. The frame delta is capped so a stall (debugger, suspended laptop) does not
// turn into one giant step of every animation.
class RealClock : public Clock {
public:
    RealClock();
    void Step() override;
    double RealtimeSinceStartup() const override;
    float UnscaledDeltaTime() const override { return _delta; }
    int64_t FrameCount() const override { return _frames; }
    LocalDateTime Now() const override;
    int64_t UnixTimeMs() const override;

    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

private:
    std::chrono::steady_clock::time_point _start;
    std::chrono::steady_clock::time_point _last;
    float _delta = 0.0f;
    int64_t _frames = 0;
};

// Deterministic clock: every Step() advances exactly the fixed delta, for time, date and Unix time.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(float fixedDelta = 1.0f / 60.0f);
    void Step() override;
    // Moves time forward by an arbitrary amount without counting a frame.
    void Advance(double seconds);
    double RealtimeSinceStartup() const override { return _elapsedMs / 1000.0; }
    float UnscaledDeltaTime() const override { return _frames > 0 ? _fixedDelta : 0.0f; }
    int64_t FrameCount() const override { return _frames; }
    LocalDateTime Now() const override;
    int64_t UnixTimeMs() const override;

    void SetFixedDelta(float seconds) { _fixedDelta = seconds > 0.0f ? seconds : _fixedDelta; }
    float FixedDelta() const { return _fixedDelta; }
    // Sets the local date/time at the current instant; later steps advance from it.
    void SetNow(const LocalDateTime& now);
    // Sets the Unix time at the current instant; later steps advance from it.
    void SetUnixTimeMs(int64_t unixMs);

private:
    float _fixedDelta;
    int64_t _frames = 0;
    // Elapsed virtual time in milliseconds; a double stays exact to well below a millisecond
    // over days of 1/60 s steps.
    double _elapsedMs = 0.0;
    double _dateOriginMs = 0.0;  // elapsed ms at which _dateOriginTicks was set
    int64_t _dateOriginTicks = 0;
    double _unixOriginMs = 0.0;  // elapsed ms at which _unixOrigin was set
    int64_t _unixOrigin = 0;
};

// Static facade over the clock the loop owns. Defaults to a RealClock.
class Time {
public:
    // nullptr restores the built-in RealClock. The clock must outlive its use here.
    static void SetClock(Clock* clock);
    static Clock& GetClock();

    static float DeltaTime();  // scaled by TimeScale
    static float UnscaledDeltaTime();
    static double RealtimeSinceStartup();
    static int64_t FrameCount();
    static LocalDateTime Now();
    static int64_t NowTicks();
    static int64_t UnixSeconds();
    static int64_t UnixMilliseconds();

    static float TimeScale();
    static void SetTimeScale(float scale);
};

}  // namespace engine
