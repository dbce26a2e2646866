#pragma once
// Steps frames until a condition holds. The frame budget bounds the game's own work only: a
// frame stepped while an answer is on its way does not count, because the other side is a real
// thread or process that a loaded machine (or a sanitizer build) may keep waiting for long.
// Those waits are bounded by real time instead, generously, only as a guard against a hang.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace nettest {

inline constexpr std::chrono::seconds kAnswerGuard{30};

// step() runs one frame and returns false when the frame loop has ended; inFlight() tells
// whether an answer is awaited.
inline bool StepUntil(const std::function<bool()>& done, const std::function<bool()>& step,
                      const std::function<bool()>& inFlight, int maxFrames) {
    using Clock = std::chrono::steady_clock;
    Clock::duration waited{};
    int counted = 0;
    while (!done()) {
        const bool waiting = inFlight();
        if (!waiting && counted >= maxFrames) return false;
        const Clock::time_point start = Clock::now();
        if (!step()) return false;
        if (!waiting) {
            ++counted;
        } else if ((waited += Clock::now() - start) > kAnswerGuard) {
            ADD_FAILURE() << "no answer within " << kAnswerGuard.count() << " s";
            return false;
        }
    }
    return true;
}

}  // namespace nettest
