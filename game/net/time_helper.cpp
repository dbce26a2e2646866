/*
 * Converts by shifting between the Unix epoch and ticks counted from year 1.
 */
#include "game/net/time_helper.h"

#include <cmath>

namespace game {

engine::LocalDateTime TimeHelper::UnixTimeStampToDateTime(double unixTimeStamp) {
    // Rounding keeps a product that lands just below a whole tick from losing that tick in the
    // cast.
    const double ticks =
        std::round(unixTimeStamp * static_cast<double>(engine::LocalDateTime::kTicksPerSecond));
    return engine::LocalDateTime::FromTicks(kEpochTicks + static_cast<int64_t>(ticks));
}

double TimeHelper::DateTimeToUnixTimeStamp(const engine::LocalDateTime& time) {
    return static_cast<double>(time.Ticks - kEpochTicks) /
           static_cast<double>(engine::LocalDateTime::kTicksPerSecond);
}

}  // namespace game
