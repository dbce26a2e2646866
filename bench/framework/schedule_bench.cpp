// One frame of the scheduler at the game's working size: 50 updators, 20 timers and 20
// frame counters, plus the routine manager stepping a handful of waiting routines.

#include <benchmark/benchmark.h>

#include <vector>

#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"

namespace {

struct Client : fw::IScheduleHandler {
    int Calls = 0;
    void OnScheduleHandle(fw::ScheduleType, std::uint32_t) override { benchmark::DoNotOptimize(++Calls); }
};

fw::CorRoutine Idle() {
    while (true) {
        co_await fw::WaitForSeconds{0.1f};
        co_await fw::WaitForFrames{3};
    }
}

void FillSchedule(std::vector<Client>& clients) {
    fw::ScheduleMgr* s = fw::ScheduleMgr::GetInstance();
    for (int i = 0; i < 50; ++i) s->AddUpdate(&clients[i]);
    // 50 ms to 1 s, repeating: a few fire in any frame.
    for (int i = 0; i < 20; ++i) s->AddTimer(50 + i * 50, true, &clients[50 + i]);
    for (int i = 0; i < 20; ++i) s->AddFrame(1 + i % 5, true, &clients[70 + i]);
}

void BM_ScheduleUpdate(benchmark::State& state) {
    std::vector<Client> clients(90);
    FillSchedule(clients);
    fw::ScheduleMgr* s = fw::ScheduleMgr::GetInstance();
    for (auto _ : state) s->Update(1.0f / 60);
    fw::ScheduleMgr::DestroyInstance();
}
BENCHMARK(BM_ScheduleUpdate);

void BM_FrameServiceWithRoutines(benchmark::State& state) {
    std::vector<Client> clients(90);
    FillSchedule(clients);
    fw::ScheduleMgr* s = fw::ScheduleMgr::GetInstance();
    fw::CorMgr* cor = fw::CorMgr::GetInstance();
    for (int i = 0; i < state.range(0); ++i) cor->StartSession(Idle());
    for (auto _ : state) {
        s->Update(1.0f / 60);
        cor->Step(1.0f / 60);
    }
    cor->StopAllSession();
    cor->Step(1.0f);
    fw::CorMgr::DestroyInstance();
    fw::ScheduleMgr::DestroyInstance();
}
BENCHMARK(BM_FrameServiceWithRoutines)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
