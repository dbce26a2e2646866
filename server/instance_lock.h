#pragma once
// One server per SQLite database: the running server holds an exclusive lock on the database
// file itself, and a restore takes the same lock. The lock belongs to the file, not to the name
// it was reached by, so a second server or a restore that reaches the database through a
// symlink or a hard link in another folder is refused as well.

#include <string>

namespace server {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False with the reason when another process holds it. A database that does not exist yet
    // is created empty, so the first server locks the file it then opens. Where the file can
    // neither be opened nor made (a read-only place), the lock is not taken and the storage
    // reports the fault.
    bool Take(const std::string& database, std::string& error);
    // Whether Take made the (empty) database file.
    bool Created() const { return _created; }

private:
    int _fd = -1;
    bool _created = false;
};

}  // namespace server
