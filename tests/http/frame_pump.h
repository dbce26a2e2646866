#pragma once
// The frame of a headless test: a virtual clock, the scheduler, the routines and HttpMgr's
// transfers, stepped together. Network answers arrive in real time, so PumpUntil steps
// frames (with a short real pause between them) until the condition holds. With kRealTime
// the game's clock is the wall clock, so limits the game counts run as long as they say.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/clock.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "http/http_mgr.h"
#include "tests/engine/net/answer_wait.h"

namespace nettest {

struct RealTimeTag {};
inline constexpr RealTimeTag kRealTime{};

class FramePump {
public:
    explicit FramePump(float dt = 1.0f / 60.0f) : _clock(dt) { Start(_clock); }
    explicit FramePump(RealTimeTag) : _real(true) { Start(_realClock); }
    ~FramePump() {
        http::HttpMgr::DestroyInstance();
        fw::CorMgr::DestroyInstance();
        fw::ScheduleMgr::DestroyInstance();
        engine::Time::SetClock(nullptr);
    }
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    void Frame() {
        engine::Clock& clock = _real ? static_cast<engine::Clock&>(_realClock) : _clock;
        clock.Step();
        const float dt = clock.UnscaledDeltaTime();
        if (http::HttpMgr::IsValidate()) http::HttpMgr::GetInstance()->Update();
        fw::ScheduleMgr::GetInstance()->Update(dt);
        fw::CorMgr::GetInstance()->Step(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // False (and a test failure) when done() is still false after a generous real-time guard.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "gave up waiting";
                return false;
            }
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    engine::VirtualClock& Clock() { return _clock; }

private:
    static void Start(engine::Clock& clock) {
        engine::Time::SetClock(&clock);
        fw::ScheduleMgr::GetInstance();
        fw::CorMgr::GetInstance();
        http::HttpMgr::GetInstance();
    }

    engine::VirtualClock _clock;
    engine::RealClock _realClock;
    bool _real = false;
};

}  // namespace nettest
