/*
 * Turns Unix seconds into day numbers, ISO week keys and UTC text by integer arithmetic alone,
 * with no time zone setting involved. Dates are computed on years that start in March, which puts
 * the leap day last.
 */
#include "server/utc_calendar.h"

#include <cstdio>

namespace server {

namespace {
// Rounds down where / truncates toward zero: -1 / 86400 gives day -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Days since 1 March: 1 January has m + 9 = 10, so (1530 + 2) / 5 + 0 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
}  // namespace

int64_t UtcCalendar::DayNumber(int64_t unixSeconds) { return FloorDiv(unixSeconds, 86400); }

void UtcCalendar::CivilFromDays(int64_t z, int64_t& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

int64_t UtcCalendar::IsoWeekKey(int64_t unixSeconds) {
    const int64_t d = DayNumber(unixSeconds);
    const int64_t weekday = ((d + 3) % 7 + 7) % 7;  // Monday = 0; the epoch was a Thursday
    // The week's Thursday decides its year: Friday 1 January 2027 has its Thursday on 31 December
    // 2026, so the key is 202653.
    const int64_t thursday = d - weekday + 3;
    int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(thursday, year, month, day);
    const int64_t week = (thursday - DaysFromCivil(year, 1, 1)) / 7 + 1;
    return year * 100 + week;
}

std::string UtcCalendar::DateTimeText(int64_t unixSeconds) {
    const int64_t d = DayNumber(unixSeconds);
    // Stays within 0 to 86399 before the epoch too, as the day was rounded down.
    const int64_t secs = unixSeconds - d * 86400;
    int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(d, year, month, day);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(year), month,
                  day, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                  static_cast<int>(secs % 60));
    return buf;
}

}  // namespace server
