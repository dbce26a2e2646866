/*
 * Converts between calendar fields, 100 ns ticks and Unix time, and supplies the real and virtual
 * clocks behind the static Time calls. Calendar work goes through a day number relative to 1970,
 * shifted by kEpochDay1 to count from year 1. RealClock measures frames on the steady clock and
 * reads dates from the system clock, while VirtualClock derives everything from one
 * elapsed-milliseconds counter. Time forwards to the installed clock, or to a built-in RealClock,
 * and applies the time scale itself. A frame's delta changes only when Step runs on the clock.
 */
#include "engine/core/clock.h"

#include <cmath>
#include <ctime>

namespace engine {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // The 400-year block is rounded down for negative years too, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31 and May gives
    // (153 * 2 + 2) / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year block has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives era
    // 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and 400-year blocks.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. The last day of a block, 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999 and gives year 399, where a plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp is 0 for March, so 10 and 11 are January and February, which belong to the next calendar
    // year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// This is -719162, the distance from 1970-01-01 back to the day where Ticks is zero.
const int64_t kEpochDay1 = DaysFromCivil(1, 1, 1);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Rounds towards minus infinity where C++ division rounds towards zero: -1 by 1000 gives -1, not
// 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A fixed, plausible start for virtual time: 2026-01-01 00:00:00 UTC.
constexpr int64_t kVirtualStartUnixMs = 1767225600000;

}  // namespace

LocalDateTime LocalDateTime::Make(int year, int month, int day, int hour, int minute, int second,
                                  int millisecond) {
    LocalDateTime t;
    t.year = year < 1 ? 1 : (year > 9999 ? 9999 : year);
    t.month = month < 1 ? 1 : (month > 12 ? 12 : month);
    // The day is clamped last because its limit depends on the clamped year and month: 31 February
    // 2023 becomes the 28th.
    int dim = DaysInMonth(t.year, t.month);
    t.day = day < 1 ? 1 : (day > dim ? dim : day);
    t.hour = hour < 0 ? 0 : (hour > 23 ? 23 : hour);
    t.minute = minute < 0 ? 0 : (minute > 59 ? 59 : minute);
    t.second = second < 0 ? 0 : (second > 59 ? 59 : second);
    t.millisecond = millisecond < 0 ? 0 : (millisecond > 999 ? 999 : millisecond);
    int64_t days = DaysFromCivil(t.year, t.month, t.day) - kEpochDay1;
    t.Ticks = days * kTicksPerDay + ((t.hour * 60 + t.minute) * 60 + t.second) * kTicksPerSecond +
              t.millisecond * kTicksPerMillisecond;
    return t;
}

LocalDateTime LocalDateTime::FromTicks(int64_t ticks) {
    if (ticks < 0) ticks = 0;
    LocalDateTime t;
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    CivilFromDays(days + kEpochDay1, t.year, t.month, t.day);
    int64_t ms = rest / kTicksPerMillisecond;
    t.millisecond = static_cast<int>(ms % 1000);
    int64_t secs = ms / 1000;
    t.second = static_cast<int>(secs % 60);
    t.minute = static_cast<int>((secs / 60) % 60);
    t.hour = static_cast<int>(secs / 3600);
    // The fields stop at milliseconds, but Ticks keeps the full count, including any finer
    // remainder.
    t.Ticks = ticks;
    return t;
}

int LocalDateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    int64_t days = Ticks / kTicksPerDay;
    // Day 0 gives 1, Monday, and day 6 gives 7 % 7 = 0, Sunday.
    return static_cast<int>((days + 1) % 7);
}

int LocalDateTime::DayOfYear() const {
    return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

LocalDateTime LocalDateTimeFromUnixMs(int64_t unixMs) {
    // Rounding down keeps ms within 0 to 999 before 1970 as well: -1 becomes second -1 and
    // millisecond 999.
    int64_t secs = FloorDiv(unixMs, 1000);
    int ms = static_cast<int>(unixMs - secs * 1000);
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return LocalDateTime::Make(1970, 1, 1);
    return LocalDateTime::Make(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                               ms);
}

// ---- RealClock ---------------------------------------------------------------------------

RealClock::RealClock() : _start(std::chrono::steady_clock::now()), _last(_start) {}

void RealClock::Step() {
    auto now = std::chrono::steady_clock::now();
    float d = std::chrono::duration<float>(now - _last).count();
    _last = now;
    // _last has already moved on to now, so time cut off by the cap is lost to the deltas and not
    // made up in later frames.
    _delta = d < 0.0f ? 0.0f : (d > kMaximumDeltaTime ? kMaximumDeltaTime : d);
    ++_frames;
}

double RealClock::RealtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}

LocalDateTime RealClock::Now() const { return LocalDateTimeFromUnixMs(UnixTimeMs()); }

int64_t RealClock::UnixTimeMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- VirtualClock ------------------------------------------------------------------------

VirtualClock::VirtualClock(float fixedDelta) : _fixedDelta(fixedDelta > 0.0f ? fixedDelta : 1.0f / 60.0f) {
    SetUnixTimeMs(kVirtualStartUnixMs);
}

void VirtualClock::Step() {
    ++_frames;
    _elapsedMs += static_cast<double>(_fixedDelta) * 1000.0;
}

void VirtualClock::Advance(double seconds) {
    // Zero and negative amounts are ignored, so virtual time does not run backwards.
    if (seconds > 0.0) _elapsedMs += seconds * 1000.0;
}

// Computed from the origin on each call, so rounding does not build up. With the origin set at
// 1000 ms, an elapsed time of 1016.5 ms adds 165000 ticks.
LocalDateTime VirtualClock::Now() const {
    int64_t ticks =
        _dateOriginTicks +
        static_cast<int64_t>(std::floor((_elapsedMs - _dateOriginMs) *
                                        static_cast<double>(LocalDateTime::kTicksPerMillisecond)));
    return LocalDateTime::FromTicks(ticks);
}

int64_t VirtualClock::UnixTimeMs() const {
    return _unixOrigin + static_cast<int64_t>(std::floor(_elapsedMs - _unixOriginMs));
}

// Leaves Unix time alone, whereas SetUnixTimeMs also resets the date. To set both separately, call
// this one last.
void VirtualClock::SetNow(const LocalDateTime& now) {
    _dateOriginMs = _elapsedMs;
    _dateOriginTicks = now.Ticks;
}

void VirtualClock::SetUnixTimeMs(int64_t unixMs) {
    _unixOriginMs = _elapsedMs;
    _unixOrigin = unixMs;
    // Keep the local date consistent with the new instant.
    SetNow(LocalDateTimeFromUnixMs(unixMs));
}

// ---- Time --------------------------------------------------------------------------------

namespace {
RealClock& DefaultClock() {
    // Built on first use, which is therefore the zero point of its RealtimeSinceStartup.
    static RealClock clock;
    return clock;
}
Clock* g_clock = nullptr;
float g_timeScale = 1.0f;
}  // namespace

void Time::SetClock(Clock* clock) { g_clock = clock; }
Clock& Time::GetClock() { return g_clock ? *g_clock : DefaultClock(); }
// The scale is applied here alone, since a clock's own DeltaTime returns the unscaled value by
// default.
float Time::DeltaTime() { return GetClock().UnscaledDeltaTime() * g_timeScale; }
float Time::UnscaledDeltaTime() { return GetClock().UnscaledDeltaTime(); }
double Time::RealtimeSinceStartup() { return GetClock().RealtimeSinceStartup(); }
int64_t Time::FrameCount() { return GetClock().FrameCount(); }
LocalDateTime Time::Now() { return GetClock().Now(); }
int64_t Time::NowTicks() { return GetClock().Now().Ticks; }
int64_t Time::UnixSeconds() { return FloorDiv(GetClock().UnixTimeMs(), 1000); }
int64_t Time::UnixMilliseconds() { return GetClock().UnixTimeMs(); }
float Time::TimeScale() { return g_timeScale; }
// A scale of zero freezes scaled time, and negative values are treated the same way.
void Time::SetTimeScale(float scale) { g_timeScale = scale < 0.0f ? 0.0f : scale; }

}  // namespace engine
