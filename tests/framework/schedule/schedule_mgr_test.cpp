/*
 * Drives the scheduler frame by frame with chosen frame lengths and checks which handlers run, in
 * which frame and in what order. A Recorder is handed to the manager as a handler and notes its
 * calls; its During hook lets a test add, remove or throw from inside a callback. The fixture's
 * Frames helper stamps the frame number on the recorders and then calls Update. The manager is one
 * shared instance, so each test ends by destroying it, which also restarts the ids at 1.
 */
#include "framework/schedule/schedule_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/base/lum_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"

namespace {

using fw::ScheduleMgr;
using fw::ScheduleType;

// Records every callback with the frame it came in.
struct Recorder : fw::IScheduleHandler {
    std::string Name;
    std::vector<std::string>* Log = nullptr;
    // Set from outside by Frames before an update; tests that call Update directly leave it at 0
    // and look only at the log or at how many firings there were.
    int Frame = 0;
    std::vector<int> FiredFrames;
    std::function<void(ScheduleType, std::uint32_t)> During;

    explicit Recorder(std::string n = "", std::vector<std::string>* log = nullptr)
        : Name(std::move(n)), Log(log) {}
    void OnScheduleHandle(ScheduleType type, std::uint32_t id) override {
        FiredFrames.push_back(Frame);
        if (Log) Log->push_back(Name);
        // Runs last, so the call is on record even when During throws or removes the handler's own
        // entry.
        if (During) During(type, id);
    }
};

class ScheduleMgrTest : public ::testing::Test {
protected:
    void SetUp() override { s = ScheduleMgr::GetInstance(); }
    void TearDown() override { ScheduleMgr::DestroyInstance(); }
    // Runs frames of dt seconds, telling the recorders the frame number.
    void Frames(int n, float dt, std::vector<Recorder*> recs) {
        for (int i = 0; i < n; ++i) {
            // Counted up before the update, so the first frame is 1 and a later Frames call in the
            // same test carries on from there.
            ++frame;
            for (Recorder* r : recs) r->Frame = frame;
            s->Update(dt);
        }
    }
    ScheduleMgr* s = nullptr;
    int frame = 0;
};

TEST_F(ScheduleMgrTest, TimerFiringTable) {
    struct Case {
        const char* what;
        int intervalMs;
        bool repeat;
        float dt;
        int frames;
        std::vector<int> fired;
    };
    const std::vector<Case> cases = {
        {"one-shot 1000 ms at 60 fps fires once, after a full second", 1000, false, 1.0f / 60, 130, {60}},
        {"repeating 100 ms at 30 fps: every third frame", 100, true, 1.0f / 30, 13, {3, 6, 9, 12}},
        {"a frame longer than the interval fires once, then catches up", 100, true, 0.35f, 4, {1, 2, 3, 4}},
        {"one-shot within a long frame fires once only", 100, false, 0.35f, 4, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        frame = 0;
        const std::uint32_t id = s->AddTimer(c.intervalMs, c.repeat, &r);
        ASSERT_NE(0u, id);
        Frames(c.frames, c.dt, {&r});
        EXPECT_EQ(c.fired, r.FiredFrames);
        // The manager outlives this loop pass but the recorder does not, so a repeating timer has
        // to go before r does; for the one-shots the id is already finished.
        s->RemoveTimer(id);
    }
}

// If the fraction of a unit were dropped in each frame, three frames would give 9999 of the 10000
// units in 100 ms and the timer would slip to a fourth frame.
TEST_F(ScheduleMgrTest, RepeatingTimerKeepsItsAveragePeriod) {
    Recorder r;
    s->AddTimer(100, true, &r);
    Frames(30, 1.0f / 30, {&r});
    EXPECT_EQ(10u, r.FiredFrames.size());  // ten times in one second of frames
    Frames(270, 1.0f / 30, {&r});
    // 1/30 s is 3333.3 units of 10 us: the fractions add up, so ten seconds hold 100 periods.
    EXPECT_EQ(100u, r.FiredFrames.size());
    // A long frame: 0.35 s of 100 ms periods is caught up one firing per frame.
    Recorder slow;
    s->AddTimer(100, true, &slow);
    Frames(1, 0.35f, {&slow});
    // Frames of zero length add no time, so these firings come from what is left over: 350 ms
    // fires once and leaves 250, two more firings bring it to 50, and the third zero frame has too
    // little for another.
    Frames(3, 0.0f, {&slow});
    EXPECT_EQ(3u, slow.FiredFrames.size());
}

// An id of 0 means nothing was added, here for a non-positive interval or a null handler. Timers
// and frame counters draw from one id counter, so the frame entry gets the number after the
// timer's.
TEST_F(ScheduleMgrTest, InvalidAdditionsReturnZeroAndIdsAreShared) {
    Recorder r;
    EXPECT_EQ(0u, s->AddTimer(0, false, &r));
    EXPECT_EQ(0u, s->AddTimer(-5, true, &r));
    EXPECT_EQ(0u, s->AddTimer(100, true, nullptr));
    EXPECT_EQ(0u, s->AddFrame(1, false, nullptr));
    const std::uint32_t t = s->AddTimer(100, false, &r);
    EXPECT_EQ(t + 1, s->AddFrame(1, false, &r));
    EXPECT_EQ(1, s->TimerCount());
    EXPECT_EQ(1, s->FrameCount());
}

// All three timers are due in frame 1 and are walked in the order they were added: repeating
// removes itself, and the two behind it still get their turn.
TEST_F(ScheduleMgrTest, RemovalInsideTheCallback) {
    Recorder oneShot, repeating, other;
    std::uint32_t repeatingId = s->AddTimer(50, true, &repeating);
    s->AddTimer(50, false, &oneShot);
    s->AddTimer(50, true, &other);
    oneShot.During = [&](ScheduleType, std::uint32_t id) { s->RemoveTimer(id); };  // already finished
    repeating.During = [&](ScheduleType, std::uint32_t id) {
        EXPECT_EQ(repeatingId, id);
        s->RemoveTimer(id);
        s->AddTimer(50, false, &oneShot);  // added mid-walk: not visited this frame
    };
    Frames(1, 0.05f, {&oneShot, &repeating, &other});
    // The timer added by repeating would show as a second 1 here if it had shared in frame 1's 50
    // ms; it fires in frame 2 instead.
    EXPECT_EQ((std::vector<int>{1}), oneShot.FiredFrames);
    Frames(3, 0.05f, {&oneShot, &repeating, &other});
    EXPECT_EQ((std::vector<int>{1}), repeating.FiredFrames);
    EXPECT_EQ((std::vector<int>{1, 2}), oneShot.FiredFrames);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), other.FiredFrames);
    EXPECT_EQ(1, s->TimerCount());
}

// A count of 2 fires in the second frame after the addition, and 0 fires in the very next one, as
// 1 would. Finished one-shots leave the list, so the repeating counter alone remains.
TEST_F(ScheduleMgrTest, FrameCounters) {
    Recorder once, every3, next;
    s->AddFrame(2, false, &once);
    s->AddFrame(3, true, &every3);
    s->AddFrame(0, false, &next);
    Frames(9, 0.016f, {&once, &every3, &next});
    EXPECT_EQ((std::vector<int>{2}), once.FiredFrames);
    EXPECT_EQ((std::vector<int>{3, 6, 9}), every3.FiredFrames);
    EXPECT_EQ((std::vector<int>{1}), next.FiredFrames);
    EXPECT_EQ(1, s->FrameCount());
}

// The first update logs a alone: b is removed before its turn, and the two handlers added during
// the walk wait for the next frame. There the one added with true runs ahead of a, the other at
// the end.
TEST_F(ScheduleMgrTest, UpdatorsOrderFirstAndRemoval) {
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log), first("first", &log), late("late", &log);
    s->AddUpdate(&a);
    s->AddUpdate(&b);
    s->AddUpdate(&a);  // already present
    a.During = [&](ScheduleType type, std::uint32_t id) {
        EXPECT_EQ(ScheduleType::Updator, type);
        EXPECT_EQ(0u, id);
        s->AddUpdate(&first, true);
        s->AddUpdate(&late);
        s->RemoveUpdate(&b);  // b no longer runs, not even this frame
        a.During = nullptr;
    };
    s->Update(0.016f);
    EXPECT_EQ((std::vector<std::string>{"a"}), log);
    log.clear();
    s->Update(0.016f);
    EXPECT_EQ((std::vector<std::string>{"first", "a", "late"}), log);
    // These are first, a and late; a second entry for a would make four.
    EXPECT_EQ(3, s->UpdatorCount());
}

TEST_F(ScheduleMgrTest, TeardownEmptiesEverythingAndRestartsIds) {
    Recorder r;
    s->AddUpdate(&r);
    s->AddTimer(10, true, &r);
    s->AddFrame(1, true, &r);
    // The same instance after its teardown: an emptied list or a kept counter would show here.
    s->Uninitialize();
    s->Update(1.0f);
    EXPECT_TRUE(r.FiredFrames.empty());
    EXPECT_EQ(1u, s->AddFrame(1, false, &r));

    s->AddUpdate(&r);
    ScheduleMgr::DestroyInstance();
    // Giving entries back during shutdown does not bring the scheduler back.
    fw::ExtIScheduleHandler::RemoveTimer(&r);
    fw::ExtIScheduleHandler::RemoveUpdate(&r);
    EXPECT_FALSE(ScheduleMgr::IsValidate());
    s = ScheduleMgr::GetInstance();
    s->Update(1.0f);
    EXPECT_TRUE(r.FiredFrames.empty());
    EXPECT_EQ(1u, s->AddTimer(10, false, &r));
}

}  // namespace

namespace {

// The exception is logged and then passed on to the caller of Update, so the handlers behind the
// thrower get no turn in that frame.
TEST(ScheduleMgrFailureTest, AThrowingCallbackEndsTheFrameAndTheNextFrameResumes) {
    ScheduleMgr* s = ScheduleMgr::GetInstance();
    Recorder thrower, after;
    thrower.During = [](ScheduleType, std::uint32_t) { throw std::runtime_error("boom"); };
    s->AddTimer(10, false, &thrower);
    s->AddTimer(10, true, &after);
    // The message is read from stderr, so error output is switched on for this one call and off
    // again afterwards.
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    testing::internal::CaptureStderr();
    EXPECT_THROW(s->Update(0.01f), std::runtime_error);
    const std::string err = testing::internal::GetCapturedStderr();
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    EXPECT_NE(std::string::npos, err.find("ScheduleService.Update : timer exception boom at handler"));
    EXPECT_TRUE(after.FiredFrames.empty());  // skipped this frame
    s->Update(0.01f);
    EXPECT_EQ(1u, thrower.FiredFrames.size());  // the one-shot was finished before it ran
    EXPECT_EQ(1u, after.FiredFrames.size());
    // There is no fixture to do this here, and the repeating timer still points at a local
    // recorder.
    ScheduleMgr::DestroyInstance();
}

}  // namespace
