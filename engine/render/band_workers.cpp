/*
 * Splits a job over threads that sleep between jobs, with the caller doing share 0 itself. Run
 * publishes the job under the mutex and raises the generation; a worker that sees a new generation
 * runs its index, and the last one to finish wakes the caller. The job fields hold one job, so
 * calls to Run must not overlap.
 */
#include "engine/render/band_workers.h"

#include <sched.h>

#include <algorithm>

namespace engine {

BandWorkers& BandWorkers::Instance() {
    static BandWorkers w;
    return w;
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    for (auto& t : _threads) t.join();
}

void BandWorkers::Run(int count, void (*job)(void*, int), void* ctx) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The pool only grows: a count of 4 needs three threads, with indexes 1 to 3.
    while (static_cast<int>(_threads.size()) < count - 1) {
        int index = static_cast<int>(_threads.size()) + 1;
        _threads.emplace_back([this, index] { Loop(index); });
    }
    _job = job;
    _ctx = ctx;
    _count = count;
    _pending = count - 1;
    ++_generation;
    lock.unlock();
    _wake.notify_all();
    job(ctx, 0);
    lock.lock();
    _done.wait(lock, [this] { return _pending == 0; });
}

void BandWorkers::Loop(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || _generation != seen; });
        if (_stop) return;
        seen = _generation;
        // Workers beyond this job's count are not in _pending, so they must not count it down.
        if (index >= _count) continue;
        auto job = _job;
        void* ctx = _ctx;
        lock.unlock();
        job(ctx, index);
        lock.lock();
        if (--_pending == 0) _done.notify_one();
    }
}

int BandWorkers::UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    // The mask does not fit the fixed set (a machine of more than CPU_SETSIZE CPUs): the
    // count the system gives.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace engine
