#pragma once
// Unix seconds and calendar date-times (UTC) into each other.

#include <cstdint>

#include "engine/core/clock.h"

namespace game {

class TimeHelper {
public:
    // 1970-01-01 00:00:00 in ticks since year 1.
    static constexpr int64_t kEpochTicks = 621355968000000000LL;

    // The epoch plus unixTimeStamp seconds, as a UTC date-time.
    static engine::LocalDateTime UnixTimeStampToDateTime(double unixTimeStamp);
    // Seconds from the epoch to a UTC date-time, fractions kept.
    static double DateTimeToUnixTimeStamp(const engine::LocalDateTime& time);
};

}  // namespace game
