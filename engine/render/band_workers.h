#pragma once
// Worker threads kept for the whole run, so a frame does not pay for starting threads: the
// compositor replays a frame's draw calls in horizontal bands on them.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BandWorkers {
public:
    static BandWorkers& Instance();
    ~BandWorkers();

    // Runs job(ctx, i) for i in 1..count-1 on the workers and job(ctx, 0) here; returns when
    // all are done.
    void Run(int count, void (*job)(void*, int), void* ctx);

    // The CPUs this thread may run on (its affinity mask, so a process pinned to one core
    // counts one), at least 1.
    static int UsableCpus();

private:
    BandWorkers() = default;
    void Loop(int index);

    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::vector<std::thread> _threads;
    void (*_job)(void*, int) = nullptr;
    void* _ctx = nullptr;
    int _count = 0;
    int _pending = 0;
    uint64_t _generation = 0;
    bool _stop = false;
};

}  // namespace engine
