#pragma once
// One running routine of CorMgr, numbered and optionally tagged.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/schedule/cor_routine.h"

namespace fw {

class CorSession {
public:
    using InnerHandler = std::function<void(CorSession*)>;
    using OutHandler = std::function<void(std::uint32_t)>;

    std::uint32_t Id = 0;
    // Absent for a session started without one; an empty tag is still a tag.
    std::optional<std::string> Tag;
    CorRoutine CorFunc;
    bool IsRunning = false;
    // The engine frame the session started in: its first wait counts from the next frame.
    std::int64_t StartFrame = -1;
    // Set to the manager's end handler; the manager calls that handler directly.
    InnerHandler InnerFinishedHandler;
    OutHandler OutFinishedHander;

    // One resumption of the driver. A stopped session is not advanced again: it ends once
    // the wait in progress is over. True when the session has ended.
    bool DriveWrapper(float dt) {
        if (!CorFunc.WaitElapsed(dt)) return false;
        if (!IsRunning) return true;
        if (CorFunc.Advance()) {
            IsRunning = false;
            return true;
        }
        // Stopped from inside this step: it still ends only once the new wait is over.
        return false;
    }

    // The routine's text form in messages.
    std::string ToString() const {
        return "CorSession(" + std::to_string(Id) + (Tag ? ", " + *Tag : std::string()) + ")";
    }
};

}  // namespace fw
