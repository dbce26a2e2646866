#include "server/player_state_start.h"

#include "server/player_record.h"
#include "server/utc_calendar.h"

namespace server {

PlayerStateStart::Document PlayerStateStart::AsOf(int64_t now) const {
    const int64_t day = UtcCalendar::DayNumber(now);
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_made || _day != day) {
        _kept.State = _start;
        PlayerRecord::AsOf(_kept.State, now);
        _kept.Text = engine::json::ToJson(_kept.State);
        _day = day;
        _made = true;
    }
    return _kept;
}

}  // namespace server
