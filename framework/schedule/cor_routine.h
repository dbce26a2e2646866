#pragma once
// A resumable routine: a C++20 coroutine that co_awaits a number of seconds, a number of
// frames, or another routine, and is stepped once per frame by CorMgr. It never blocks.
// A routine that throws ends, and so does every routine awaiting it.
//
//   fw::CorRoutine ShowPraise() {
//       co_await fw::WaitForSeconds{0.5f};
//       co_await FadeOut();          // another routine, run to its end
//       co_await fw::WaitForFrames{1};
//   }

#include <coroutine>
#include <utility>

namespace fw {

struct WaitForSeconds {
    float Seconds = 0.0f;
};

// 0 or less waits one frame, like a bare yield.
struct WaitForFrames {
    int Frames = 1;
};

class CorRoutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Seconds, Frames, Routine };

    CorRoutine() = default;
    CorRoutine(CorRoutine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    CorRoutine& operator=(CorRoutine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    CorRoutine(const CorRoutine&) = delete;
    CorRoutine& operator=(const CorRoutine&) = delete;
    ~CorRoutine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }

    // Lets the wait in progress take dt seconds (or one frame). True when it is over and
    // the routine may be advanced.
    bool WaitElapsed(float dt);
    // Advances until the routine waits again or ends. True when it has ended.
    bool Advance();

private:
    friend struct promise_type;
    explicit CorRoutine(Handle h) : _handle(h) {}
    void Reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    // The routine currently waiting: the deepest awaited one.
    Handle Leaf() const;

    Handle _handle;
};

struct CorRoutine::promise_type {
    WaitKind Wait = WaitKind::None;
    double RemainSeconds = 0.0;
    int RemainFrames = 0;
    Handle Child;
    Handle Parent;
    bool Failed = false;

    CorRoutine get_return_object() { return CorRoutine(Handle::from_promise(*this)); }
    // Lazily started: the session runs the first step.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Kept alive after the end so the driver can see it is done; the owner frees it.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitForSeconds w) {
        Wait = WaitKind::Seconds;
        RemainSeconds = w.Seconds;
        return {};
    }
    std::suspend_always await_transform(WaitForFrames w) {
        Wait = WaitKind::Frames;
        RemainFrames = w.Frames < 1 ? 1 : w.Frames;
        return {};
    }

    struct RoutineAwaiter {
        CorRoutine Inner;  // owned here, so it lives exactly as long as the wait
        bool await_ready() const noexcept { return !Inner._handle; }
        void await_suspend(Handle self) noexcept {
            self.promise().Wait = WaitKind::Routine;
            self.promise().Child = Inner._handle;
            Inner._handle.promise().Parent = self;
        }
        void await_resume() const noexcept {}
    };
    RoutineAwaiter await_transform(CorRoutine&& inner) { return RoutineAwaiter{std::move(inner)}; }
};

}  // namespace fw
