/*
 * Static forwards to the scheduler that take the handler first, so a handler can pass itself.
 * Adding goes through GetInstance and, for timers and frame counters, returns 0 when there is no
 * scheduler; removing does nothing unless one is valid.
 */
#pragma once

#include <cstdint>

#include "framework/schedule/schedule_mgr.h"

namespace fw {

// Shorthand for handlers: ExtIScheduleHandler::AddTimer(this, 1000, false).
class ExtIScheduleHandler {
public:
    static void AddUpdate(IScheduleHandler* handler, bool isFirst = false) {
        if (ScheduleMgr* s = ScheduleMgr::GetInstance()) s->AddUpdate(handler, isFirst);
    }
    // Removals never create the scheduler, so they are safe during shutdown.
    static void RemoveUpdate(IScheduleHandler* handler) {
        if (ScheduleMgr::IsValidate()) ScheduleMgr::GetInstance()->RemoveUpdate(handler);
    }
    // The interval is in milliseconds: 1000 becomes 100000 units of 10 us, one second. Zero or
    // less adds nothing and returns 0.
    static std::uint32_t AddTimer(IScheduleHandler* handler, int interval, bool repeat) {
        ScheduleMgr* s = ScheduleMgr::GetInstance();
        return s != nullptr ? s->AddTimer(interval, repeat, handler) : 0;
    }
    // The id alone selects the timer; the handler is not compared.
    static void RemoveTimer(IScheduleHandler* handler, std::uint32_t id) {
        (void)handler;
        if (ScheduleMgr::IsValidate()) ScheduleMgr::GetInstance()->RemoveTimer(id);
    }
    static void RemoveTimer(IScheduleHandler* handler) {
        if (ScheduleMgr::IsValidate()) ScheduleMgr::GetInstance()->RemoveTimer(handler);
    }
    // An interval of 3 calls the handler on the third pass over the frame counters.
    static std::uint32_t AddFrame(IScheduleHandler* handler, int interval, bool repeat) {
        ScheduleMgr* s = ScheduleMgr::GetInstance();
        return s != nullptr ? s->AddFrame(interval, repeat, handler) : 0;
    }
};

}  // namespace fw
