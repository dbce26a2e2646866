#include "framework/schedule/schedule_mgr.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>

#include "framework/base/lum_log.h"
#include "framework/base/type_name.h"

namespace fw {

namespace {

constexpr std::size_t kUpdateCapacity = 50;
constexpr std::size_t kTimerCapacity = 20;
constexpr std::size_t kFrameCapacity = 20;

// One pass, order kept: the same result as removing the empty entries one by one.
template <class List, class IsEmpty>
void Compact(List& list, IsEmpty isEmpty) {
    list.erase(std::remove_if(list.begin(), list.end(), isEmpty), list.end());
}

// "ScheduleService.Update : <kind> exception <what> at handler <type>"
void LogFailure(const char* kind, const char* what, IScheduleHandler* handler) {
    LumLog::LogE(std::string("ScheduleService.Update : ") + kind + " exception " + what + " at handler " +
                 TypeName(typeid(*handler)));
}

// The callback's own failure is logged here and left to travel on: the rest of this
// frame's service is skipped and the next frame resumes from the stored entry states.
template <class Call>
void Dispatch(const char* kind, IScheduleHandler* handler, Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogFailure(kind, e.what(), handler);
        throw;
    } catch (...) {
        LogFailure(kind, "unknown", handler);
        throw;
    }
}

// Timers and frame counters count down alike; step is the frame's share (10 us units, or one
// frame). A timer keeps its overshoot, so its average period stays exact; a frame counter
// starts its next period afresh. True when a finished entry waits for compaction.
bool ServiceCountdowns(std::vector<ScheduleMgr::Data>& list, int step, bool keepOvershoot, ScheduleType type,
                       const char* kind) {
    bool compact = false;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        ScheduleMgr::Data& d = list[i];
        IScheduleHandler* h = d.Handler;
        if (h == nullptr) {
            compact = true;
            continue;
        }
        const int r = d.Remain - step;
        if (r >= 1) {
            d.Remain = r;
            continue;
        }
        // Stored before the callback, which may add entries and so move the list.
        d.Remain = d.Repeat ? (keepOvershoot ? r + d.Interval : d.Interval) : r;
        if (!d.Repeat) d.Handler = nullptr;
        const std::uint32_t id = d.ID;
        Dispatch(kind, h, [h, type, id] { h->OnScheduleHandle(type, id); });
    }
    return compact;
}

}  // namespace

bool ScheduleMgr::Initialize() {
    _updates.reserve(kUpdateCapacity);
    _pendingFirst.reserve(8);
    _timers.reserve(kTimerCapacity);
    _frames.reserve(kFrameCapacity);
    return true;
}

void ScheduleMgr::Uninitialize() {
    _updates.clear();
    _pendingFirst.clear();
    _timers.clear();
    _frames.clear();
    _currentID = 1;
    _tickCarry = 0.0;
}

void ScheduleMgr::AddUpdate(IScheduleHandler* handler, bool isFirst) {
    if (handler == nullptr) return;
    if (std::find(_updates.begin(), _updates.end(), handler) != _updates.end()) return;
    if (std::find(_pendingFirst.begin(), _pendingFirst.end(), handler) != _pendingFirst.end()) return;
    if (isFirst && _inUpdators) {
        _pendingFirst.push_back(handler);
    } else if (isFirst) {
        _updates.insert(_updates.begin(), handler);
    } else {
        _updates.push_back(handler);
    }
}

void ScheduleMgr::RemoveUpdate(IScheduleHandler* handler) {
    if (handler == nullptr) return;
    for (IScheduleHandler*& h : _updates) {
        if (h == handler) h = nullptr;
    }
    _pendingFirst.erase(std::remove(_pendingFirst.begin(), _pendingFirst.end(), handler),
                        _pendingFirst.end());
}

std::uint32_t ScheduleMgr::AddTimer(int interval, bool repeat, IScheduleHandler* handler) {
    if (interval <= 0 || handler == nullptr) return 0;
    // Longer than about 5.9 hours would overflow the 10 us unit; none of ours comes close.
    const int units = interval > 21474836 ? 2147483600 : interval * 100;
    return Append(_timers, units, repeat, handler);
}

std::uint32_t ScheduleMgr::Append(std::vector<Data>& list, int interval, bool repeat,
                                  IScheduleHandler* handler) {
    Data d;
    d.ID = _currentID++;  // one counter for timers and frame counters
    d.Interval = interval;
    d.Remain = interval;
    d.Repeat = repeat;
    d.Handler = handler;
    list.push_back(d);
    return d.ID;
}

void ScheduleMgr::RemoveTimer(std::uint32_t id) {
    for (Data& d : _timers) {
        if (d.ID == id && d.Handler != nullptr) {
            d.Handler = nullptr;
            return;
        }
    }
}

void ScheduleMgr::RemoveTimer(IScheduleHandler* handler) {
    if (handler == nullptr) return;
    for (Data& d : _timers) {
        if (d.Handler == handler) d.Handler = nullptr;
    }
}

std::uint32_t ScheduleMgr::AddFrame(int interval, bool repeat, IScheduleHandler* handler) {
    if (handler == nullptr) return 0;
    return Append(_frames, interval, repeat, handler);
}

void ScheduleMgr::Update(float deltaTime) {
    bool compactUpdates = false;

    // Updators added during this phase are first called next frame.
    {
        struct Phase {
            ScheduleMgr& S;
            explicit Phase(ScheduleMgr& s) : S(s) { S._inUpdators = true; }
            ~Phase() {
                S._inUpdators = false;
                for (IScheduleHandler* h : S._pendingFirst) S._updates.insert(S._updates.begin(), h);
                S._pendingFirst.clear();
            }
        } phase(*this);
        const std::size_t updateCount = _updates.size();
        for (std::size_t i = 0; i < updateCount && i < _updates.size(); ++i) {
            IScheduleHandler* h = _updates[i];
            if (h == nullptr) {
                compactUpdates = true;
                continue;
            }
            Dispatch("update", h, [h] { h->OnScheduleHandle(ScheduleType::Updator, 0); });
        }
    }

    // Whole 10 us units of this frame; the fraction is carried to the next frame, or a
    // frame of 1/60 s (1666.67 units) would make every timer run 0.04 % slow.
    // The float delta's own rounding (0.01f is 999.99998 units) must not cost a unit.
    const double exact = static_cast<double>(deltaTime) * 100000.0 + _tickCarry;
    const int tick = exact > 0.0 ? static_cast<int>(exact + 1e-3) : 0;
    _tickCarry = exact > 0.0 ? exact - tick : 0.0;
    const bool compactTimers = ServiceCountdowns(_timers, tick, true, ScheduleType::Timer, "timer");
    const bool compactFrames = ServiceCountdowns(_frames, 1, false, ScheduleType::Frame, "frame");

    if (compactUpdates) Compact(_updates, [](IScheduleHandler* h) { return h == nullptr; });
    if (compactTimers) Compact(_timers, [](const Data& d) { return d.Handler == nullptr; });
    if (compactFrames) Compact(_frames, [](const Data& d) { return d.Handler == nullptr; });
}

int ScheduleMgr::UpdatorCount() const {
    return static_cast<int>(
        std::count_if(_updates.begin(), _updates.end(), [](auto* h) { return h != nullptr; }));
}

int ScheduleMgr::TimerCount() const {
    return static_cast<int>(
        std::count_if(_timers.begin(), _timers.end(), [](const Data& d) { return d.Handler != nullptr; }));
}

int ScheduleMgr::FrameCount() const {
    return static_cast<int>(
        std::count_if(_frames.begin(), _frames.end(), [](const Data& d) { return d.Handler != nullptr; }));
}

}  // namespace fw
