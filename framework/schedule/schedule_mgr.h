#pragma once
// Everything periodic runs through here, once per frame: updators every frame, timers after
// real milliseconds, frame counters after a number of frames. Entries are plain values in
// pre-sized lists and removal only clears the handler, so the frame's service never
// allocates and callbacks may add or remove entries (even their own) safely.

#include <cstdint>
#include <vector>

#include "framework/base/singleton.h"
#include "framework/schedule/i_schedule_handler.h"

namespace fw {

class ScheduleMgr : public Singleton<ScheduleMgr> {
public:
    struct Data {
        std::uint32_t ID = 0;
        // Timers: units of 10 microseconds (milliseconds x 100). Frame counters: frames.
        int Interval = 0;
        int Remain = 0;
        bool Repeat = false;
        // Null marks a finished or removed entry.
        IScheduleHandler* Handler = nullptr;
    };

    bool Initialize() override;
    void Uninitialize() override;

    // isFirst puts it before every existing updator. Null or already present: ignored.
    void AddUpdate(IScheduleHandler* handler, bool isFirst = false);
    void RemoveUpdate(IScheduleHandler* handler);
    // interval in milliseconds; 0 when interval <= 0 or there is no handler.
    std::uint32_t AddTimer(int interval, bool repeat, IScheduleHandler* handler);
    void RemoveTimer(std::uint32_t id);
    void RemoveTimer(IScheduleHandler* handler);
    // interval in frames (0 or less fires on the next frame); 0 when there is no handler.
    // Frame counters cannot be removed.
    std::uint32_t AddFrame(int interval, bool repeat, IScheduleHandler* handler);

    // deltaTime: the frame's delta in seconds.
    void Update(float deltaTime);

    // Live (not removed) entries, for diagnostics and tests.
    int UpdatorCount() const;
    int TimerCount() const;
    int FrameCount() const;

private:
    std::uint32_t Append(std::vector<Data>& list, int interval, bool repeat, IScheduleHandler* handler);

    std::uint32_t _currentID = 1;
    std::vector<IScheduleHandler*> _updates;
    // Front additions made while the updators are walked: inserting at the front then
    // would shift the walk and call an updator twice in one frame.
    std::vector<IScheduleHandler*> _pendingFirst;
    bool _inUpdators = false;
    std::vector<Data> _timers;
    std::vector<Data> _frames;
    // The part of a 10 us unit of frame time not yet given to the timers.
    double _tickCarry = 0.0;
};

}  // namespace fw
