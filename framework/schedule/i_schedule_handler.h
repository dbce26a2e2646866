#pragma once

#include <cstdint>

namespace fw {

enum class ScheduleType : int { Timer = 0, Frame = 1, Updator = 2 };

// One callback for all of a handler's entries; they are told apart by kind and id
// (id 0 for updators).
class IScheduleHandler {
public:
    virtual ~IScheduleHandler() = default;
    virtual void OnScheduleHandle(ScheduleType type, std::uint32_t id) = 0;
};

}  // namespace fw
