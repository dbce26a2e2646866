#pragma once
// Sweeps what has expired (tokens, kept answers of applied requests) off the request path:
// once at start, then every minute, on a thread of its own.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/storage.h"

namespace server {

class StorageSweeper {
public:
    static constexpr double S_IntervalSeconds = 60.0;

    explicit StorageSweeper(Storage& storage);
    ~StorageSweeper();
    StorageSweeper(const StorageSweeper&) = delete;
    StorageSweeper& operator=(const StorageSweeper&) = delete;

private:
    void Loop();

    Storage& _storage;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace server
