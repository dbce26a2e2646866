#include "framework/schedule/cor_mgr.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "framework/base/lum_log.h"

namespace {

using fw::CorMgr;
using fw::CorRoutine;
using fw::WaitForFrames;
using fw::WaitForSeconds;
using Log = std::vector<std::string>;

class CorMgrTest : public ::testing::Test {
protected:
    void SetUp() override { cor = CorMgr::GetInstance(); }
    // A fresh manager for the next test also starts its session ids over, which a check for id 1
    // relies on.
    void TearDown() override { CorMgr::DestroyInstance(); }
    // Steps n frames of dt seconds, noting each frame's number.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            // Counted before the step, so a routine resumed in it logs the number of the frame
            // under way.
            ++frame;
            cor->Step(dt);
        }
    }

    CorMgr* cor = nullptr;
    int frame = 0;
    Log log;
};

CorRoutine Inner(Log* log, const int* frame) {
    log->push_back("inner start@" + std::to_string(*frame));
    co_await WaitForFrames{2};
    log->push_back("inner end@" + std::to_string(*frame));
}

TEST_F(CorMgrTest, WaitsForSecondsFramesAndAnotherRoutine) {
    // A coroutine keeps its parameters but not the captures of its lambda, which stay in the
    // lambda object. Passing the pointers as arguments keeps the routine independent of how long
    // the lambda lives.
    auto routine = [](Log* out, const int* at) -> CorRoutine {
        out->push_back("start@" + std::to_string(*at));
        co_await WaitForSeconds{0.25f};  // 0.1 s frames: over at the third
        out->push_back("seconds@" + std::to_string(*at));
        co_await WaitForFrames{1};
        out->push_back("frame@" + std::to_string(*at));
        co_await Inner(out, at);  // starts in the same step
        out->push_back("after inner@" + std::to_string(*at));
        co_await WaitForSeconds{0.0f};
        out->push_back("zero seconds@" + std::to_string(*at));
    };
    std::vector<std::uint32_t> finished;
    const std::uint32_t id =
        cor->StartSession(routine(&log, &frame), [&](std::uint32_t f) { finished.push_back(f); });
    // At 0.1 s a frame, 0.25 s is passed in frame 3 and one frame more makes 4. Inner starts there
    // and waits two frames, to 6, where the outer routine goes on in the same step. A wait of zero
    // seconds still gives up the frame, hence 7.
    Frames(10);
    EXPECT_EQ((Log{"start@0", "seconds@3", "frame@4", "inner start@4", "inner end@6", "after inner@6",
                   "zero seconds@7"}),
              log);
    EXPECT_EQ((std::vector<std::uint32_t>{id}), finished);
    EXPECT_FALSE(cor->IsSessionAlive(id));
    EXPECT_EQ(0, cor->SessionCount());
}

TEST_F(CorMgrTest, RoutineStartedDuringAFrameWaitsFromTheNextOne) {
    engine::VirtualClock clock(0.1f);
    engine::Time::SetClock(&clock);
    auto waitThenNote = [](float seconds, int frames, std::int64_t* at) -> CorRoutine {
        if (frames > 0) co_await WaitForFrames{frames};
        if (seconds > 0.0f) co_await WaitForSeconds{seconds};
        *at = engine::Time::FrameCount();
    };
    std::int64_t oneFrame = 0, twoFrames = 0, fifthOfASecond = 0;
    clock.Step();  // frame 1 under way: started from some component's Update
    cor->StartSession(waitThenNote(0.0f, 1, &oneFrame));
    cor->StartSession(waitThenNote(0.0f, 2, &twoFrames));
    cor->StartSession(waitThenNote(0.2f, 0, &fifthOfASecond));
    // The sessions start in frame 1, whose own end does not count towards their waits. One frame
    // is therefore over in frame 2 and two frames in frame 3; 0.2 s takes frames 2 and 3 at 0.1 s
    // each.
    for (int i = 0; i < 4; ++i) {
        cor->LateUpdate();  // the end of the frame
        clock.Step();
    }
    // The clock is a local, so the engine must let go of it before the test returns.
    engine::Time::SetClock(nullptr);
    EXPECT_EQ(2, oneFrame);
    EXPECT_EQ(3, twoFrames);
    EXPECT_EQ(3, fifthOfASecond);
}

TEST_F(CorMgrTest, StoppedSessionFinishesOnceAfterItsWait) {
    auto routine = [](Log* out) -> CorRoutine {
        co_await WaitForFrames{3};
        out->push_back("never resumed");
    };
    int calls = 0;
    const std::uint32_t id = cor->StartSession(routine(&log), "board", [&](std::uint32_t) { ++calls; });
    Frames(1);
    // One of three frames has passed. The stop marks the session, and the finish callback comes in
    // frame 3, when the wait would have ended. The second stop changes nothing.
    cor->StopSession(id);
    cor->StopSession(id);
    Frames(1);
    EXPECT_EQ(0, calls);  // the wait in progress is not cut short
    Frames(1);
    EXPECT_EQ(1, calls);
    Frames(5);
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(log.empty());
}

TEST_F(CorMgrTest, RoutineStoppingItselfEndsAfterItsNextWait) {
    // Static so that the routine can read it without a capture. It is assigned when StartSession
    // returns; the routine is suspended in its first wait by then and reads it in frame 1.
    static std::uint32_t s_id = 0;
    auto routine = [](Log* out) -> CorRoutine {
        co_await WaitForFrames{1};
        CorMgr::GetInstance()->StopSession(s_id);
        out->push_back("went on to its wait");
        co_await WaitForFrames{2};
        out->push_back("never resumed");
    };
    std::vector<int> endFrames;
    s_id = cor->StartSession(routine(&log), [&](std::uint32_t) { endFrames.push_back(frame); });
    Frames(5);
    EXPECT_EQ((Log{"went on to its wait"}), log);
    // The stop comes in frame 1, but the routine runs on to its next wait of two frames, and the
    // session ends when that is over, in frame 3.
    EXPECT_EQ((std::vector<int>{3}), endFrames);
}

TEST_F(CorMgrTest, StopByTagAndAll) {
    // Has no end of its own, so an entry in the ended list can only come from a stop.
    auto forever = []() -> CorRoutine {
        while (true) co_await WaitForFrames{1};
    };
    Log ended;
    // The name is captured by value because the parameter is gone by the time the callback runs;
    // the list outlives the sessions and is captured by reference.
    auto note = [&](const char* n) { return [&ended, n](std::uint32_t) { ended.push_back(n); }; };
    cor->StartSession(forever(), "monster", note("m1"));
    cor->StartSession(forever(), "board", note("b"));
    cor->StartSession(forever(), note("untagged"));
    cor->StartSession(forever(), "monster", note("m2"));
    cor->StartSession(forever(), "", note("empty"));
    cor->StopAllSessionWithTag("monster");
    Frames(1);
    // Both sessions with the tag end in the next frame, in the order they were started, though
    // others were started between them.
    EXPECT_EQ((Log{"m1", "m2"}), ended);
    cor->StopAllSessionWithTag("");  // the empty tag is a tag; no tag at all is not
    Frames(1);
    EXPECT_EQ((Log{"m1", "m2", "empty"}), ended);
    cor->StopAllSession();
    Frames(1);
    EXPECT_EQ((Log{"m1", "m2", "empty", "b", "untagged"}), ended);
    EXPECT_EQ(0, cor->SessionCount());
}

TEST_F(CorMgrTest, StartEdgesAndTeardown) {
    std::uint32_t id = 99;
    EXPECT_EQ(nullptr, cor->StartGlobalSession(CorRoutine(), "", nullptr, id));
    EXPECT_EQ(0u, id);

    // A routine without a wait ends inside its start, finish callback included.
    auto instant = [](Log* out) -> CorRoutine {
        out->push_back("ran");
        co_return;
    };
    std::uint32_t finishedId = 0;
    id = cor->StartSession(instant(&log), [&](std::uint32_t f) { finishedId = f; });
    EXPECT_EQ(1u, id);
    EXPECT_EQ(id, finishedId);

    // A finish callback may start the next routine.
    auto waitOne = []() -> CorRoutine { co_await WaitForFrames{1}; };
    int chained = 0;
    cor->StartSession(
        waitOne(), [&](std::uint32_t) { cor->StartSession(waitOne(), [&](std::uint32_t) { ++chained; }); });
    Frames(2);
    EXPECT_EQ(1, chained);

    // Left running at teardown: reported, dropped, its finish callback never runs, and ids
    // start over. The same instance is looked at, so a teardown that did nothing would show.
    // One stopped by its owner but still listed, as at a quit in the middle of a turn: not
    // reported, since no frame came to take it off the list.
    int late = 0;
    const std::uint32_t running = cor->StartSession(waitOne(), [&](std::uint32_t) { ++late; });
    const std::uint32_t stopped = cor->StartSession(waitOne(), "board", [&](std::uint32_t) { ++late; });
    cor->StopAllSessionWithTag("board");
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    testing::internal::CaptureStderr();
    cor->Uninitialize();
    const std::string err = testing::internal::GetCapturedStderr();
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    EXPECT_NE(std::string::npos,
              err.find("Coroutine start but not stop! CorSession(" + std::to_string(running) + ")"));
    EXPECT_EQ(std::string::npos, err.find("CorSession(" + std::to_string(stopped) + ", board)")) << err;
    EXPECT_EQ(0, cor->SessionCount());
    Frames(2);
    EXPECT_EQ(0, late);
    EXPECT_EQ(1u, cor->StartSession(waitOne()));
}

TEST_F(CorMgrTest, ThrowingRoutineEndsItsSessionOnly) {
    auto failing = []() -> CorRoutine {
        co_await WaitForFrames{1};
        throw std::runtime_error("bad board");
    };
    auto steady = [](Log* out) -> CorRoutine {
        for (int i = 0; i < 3; ++i) co_await WaitForFrames{1};
        out->push_back("steady done");
    };
    // The failure reaches the routine awaiting the failed one: it ends there too.
    auto awaiting = [&](Log* out) -> CorRoutine {
        // The failure comes out of this co_await in frame 1, so the lines after it are not run.
        co_await failing();
        out->push_back("went on after a failed routine");
        co_await WaitForFrames{1};
    };
    int failedFinished = 0, awaitingFinished = 0;
    cor->StartSession(failing(), [&](std::uint32_t) { ++failedFinished; });
    cor->StartSession(awaiting(&log), [&](std::uint32_t) { ++awaitingFinished; });
    cor->StartSession(steady(&log));
    // The failures happen in frame 1, and steady needs three frames to finish, so four are enough.
    // Finish callbacks run for failed sessions too, and the count of zero shows that no failed
    // session lingers.
    Frames(4);
    EXPECT_EQ(1, failedFinished);
    EXPECT_EQ(1, awaitingFinished);
    EXPECT_EQ((Log{"steady done"}), log);
    EXPECT_EQ(0, cor->SessionCount());
}

}  // namespace
