/*
 * Repeats the sweep on a thread of its own until the destructor sets the stop flag under the
 * mutex, wakes the wait and joins.
 */
#include "server/storage_sweeper.h"

#include <chrono>
#include <ctime>

#include "server/game_rules.h"
#include "server/server_log.h"

namespace server {

StorageSweeper::StorageSweeper(Storage& storage) : _storage(storage), _thread([this] { Loop(); }) {}

StorageSweeper::~StorageSweeper() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void StorageSweeper::Loop() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        // Unlocked during the sweep, so the destructor can set the flag meanwhile; its join then
        // lasts until the sweep returns.
        lock.unlock();
        if (!GameRules::Sweep(_storage, static_cast<int64_t>(std::time(nullptr))))
            ServerLog::Warning("sweeping expired tokens failed; tried again later");
        lock.lock();
        _wake.wait_for(lock, std::chrono::duration<double>(S_IntervalSeconds), [this] { return _stopping; });
    }
}

}  // namespace server
