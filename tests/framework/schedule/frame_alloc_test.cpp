// The frame's service must not allocate once running: every heap allocation of this binary
// is counted while frames are pumped.

#include <gtest/gtest.h>

#include <vector>

#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "tests/engine/core/alloc_counter.h"

namespace {

using fw::ScheduleType;

// A client that, like the game's retries and countdowns, re-arms a one-shot timer each time.
struct Client : fw::IScheduleHandler {
    int Calls = 0;
    bool Rearm = false;
    void OnScheduleHandle(ScheduleType type, std::uint32_t) override {
        ++Calls;
        if (Rearm && type == ScheduleType::Timer) fw::ScheduleMgr::GetInstance()->AddTimer(30, false, this);
    }
};

fw::CorRoutine Breathing(int* loops) {
    while (true) {
        co_await fw::WaitForSeconds{0.05f};
        co_await fw::WaitForFrames{2};
        ++*loops;
    }
}

TEST(FrameAllocationTest, SteadyStateScheduleAndRoutinesAllocateNothing) {
    fw::ScheduleMgr* s = fw::ScheduleMgr::GetInstance();
    fw::CorMgr* cor = fw::CorMgr::GetInstance();
    std::vector<Client> clients(90);
    for (int i = 0; i < 50; ++i) s->AddUpdate(&clients[i]);
    for (int i = 50; i < 70; ++i) s->AddTimer(16 + i, true, &clients[i]);
    for (int i = 70; i < 90; ++i) s->AddFrame(1 + i % 4, true, &clients[i]);
    Client rearming;
    rearming.Rearm = true;
    s->AddTimer(30, false, &rearming);
    int loops = 0;
    for (int i = 0; i < 8; ++i) cor->StartSession(Breathing(&loops), "idle", nullptr);

    auto frame = [&] {
        s->Update(1.0f / 60);
        cor->Step(1.0f / 60);
    };
    for (int i = 0; i < 120; ++i) frame();  // lists reach their working size

    const int callsBefore = clients[60].Calls + rearming.Calls;
    testutil::AllocationCount count;
    for (int i = 0; i < 1000; ++i) frame();
    EXPECT_EQ(0, count.Stop());
    EXPECT_GT(clients[60].Calls + rearming.Calls, callsBefore);  // the frames did real work
    EXPECT_GT(loops, 100);
    cor->StopAllSession();
    cor->Step(1.0f);
    fw::CorMgr::DestroyInstance();
    fw::ScheduleMgr::DestroyInstance();
}

}  // namespace
