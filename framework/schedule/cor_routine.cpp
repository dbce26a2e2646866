#include "framework/schedule/cor_routine.h"

#include <exception>
#include <string>

#include "framework/base/lum_log.h"

namespace fw {

void CorRoutine::promise_type::unhandled_exception() {
    // A failing routine ends; its session then finishes as for a normal end.
    Failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        LumLog::LogE(std::string("Coroutine exception ") + e.what());
    } catch (...) {
        LumLog::LogE("Coroutine exception unknown");
    }
}

CorRoutine::Handle CorRoutine::Leaf() const {
    Handle h = _handle;
    while (h && h.promise().Wait == WaitKind::Routine && h.promise().Child) h = h.promise().Child;
    return h;
}

bool CorRoutine::WaitElapsed(float dt) {
    Handle h = Leaf();
    if (!h || h.done()) return true;
    promise_type& p = h.promise();
    switch (p.Wait) {
        case WaitKind::Seconds:
            p.RemainSeconds -= dt;
            // A hair of slack so that 60 frames of 1/60 s make one second.
            if (p.RemainSeconds > 1e-6) return false;
            break;
        case WaitKind::Frames:
            if (--p.RemainFrames > 0) return false;
            break;
        default:
            break;
    }
    p.Wait = WaitKind::None;
    return true;
}

bool CorRoutine::Advance() {
    if (!_handle) return true;
    Handle h = Leaf();
    while (true) {
        if (h.done()) {
            Handle parent = h.promise().Parent;
            if (!parent) return true;  // the outermost routine ended
            if (h.promise().Failed) {
                // A failure ends every routine that awaits the failed one, outermost included.
                for (Handle p = parent; p; p = p.promise().Parent) p.promise().Failed = true;
                return true;
            }
            // The parent goes on at once; its awaiter frees the finished one.
            parent.promise().Child = {};
            parent.promise().Wait = WaitKind::None;
            h = parent;
        }
        h.resume();
        if (h.done()) continue;
        promise_type& p = h.promise();
        if (p.Wait == WaitKind::Routine && p.Child) {
            // An awaited routine starts right away, in the same step.
            h = p.Child;
            continue;
        }
        return false;
    }
}

}  // namespace fw
