#pragma once
// Server days and weeks are UTC: day numbers since the Unix epoch and ISO weeks.

#include <cstdint>
#include <string>

namespace server {

class UtcCalendar {
public:
    static int64_t DayNumber(int64_t unixSeconds);
    // ISO 8601 week of a day as year * 100 + week (2026-W01 is 202601).
    static int64_t IsoWeekKey(int64_t unixSeconds);
    // "YYYY-MM-DD HH:MM:SS" in UTC.
    static std::string DateTimeText(int64_t unixSeconds);
    // Calendar date of a day number.
    static void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);
};

}  // namespace server
