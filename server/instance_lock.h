#pragma once
// One server per SQLite file: the running server holds an exclusive lock on a file next to the
// database, and a restore takes the same lock, so it never replaces a database in use.

#include <string>

namespace server {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False with the reason when another process holds it. Where the lock file cannot be made
    // (a read-only place), the lock is not taken and the storage reports the fault.
    bool Take(const std::string& database, std::string& error);

private:
    int _fd = -1;
};

}  // namespace server
