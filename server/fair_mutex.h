#pragma once
// A first-come, first-served lock. Writers of the SQLite file queue on it: with dozens of
// request threads an ordinary mutex lets some of them win again and again while others wait
// far longer than the rest; in arrival order every writer waits about the same.

#include <condition_variable>
#include <deque>
#include <mutex>

namespace server {

class FairMutex {
public:
    void lock() {
        std::unique_lock<std::mutex> guard(_mutex);
        if (!_held && _waiters.empty()) {
            _held = true;
            return;
        }
        Waiter self;
        _waiters.push_back(&self);
        self.Signal.wait(guard, [&] { return self.Granted; });
    }

    void unlock() {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_waiters.empty()) {
            _held = false;
            return;
        }
        // Hand the lock straight to the longest waiter; it stays held throughout.
        Waiter* next = _waiters.front();
        _waiters.pop_front();
        next->Granted = true;
        next->Signal.notify_one();
    }

private:
    struct Waiter {
        std::condition_variable Signal;
        bool Granted = false;
    };
    std::mutex _mutex;
    std::deque<Waiter*> _waiters;
    bool _held = false;
};

}  // namespace server
