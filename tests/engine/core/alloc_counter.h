#pragma once
// Counts heap allocations between construction and Stop(). Replaces the global operator new, so
// include it from exactly one source file of a test binary.

#include <atomic>
#include <cstdlib>
#include <new>

namespace testutil {
inline std::atomic<bool> g_countAllocations{false};
inline std::atomic<int> g_allocationCount{0};

class AllocationCount {
public:
    AllocationCount() {
        g_allocationCount = 0;
        g_countAllocations = true;
    }
    ~AllocationCount() { g_countAllocations = false; }
    int Stop() {
        g_countAllocations = false;
        return g_allocationCount.load();
    }
};
}  // namespace testutil

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (testutil::g_countAllocations) ++testutil::g_allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
