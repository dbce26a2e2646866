#include "server/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server {

InstanceLock::~InstanceLock() {
    // The owner ends the lock after the storage: closing any handle of a file drops the
    // process's fcntl locks on it, which SQLite holds while it is open.
    if (_fd >= 0) close(_fd);
}

bool InstanceLock::Take(const std::string& database, std::string& error) {
    // flock, not fcntl: SQLite takes fcntl locks on the same file, and the two kinds do not
    // meet, so the instance lock never disturbs the storage's own locking.
    _fd = open(database.c_str(), O_RDONLY | O_CLOEXEC);
    if (_fd < 0 && errno == ENOENT) {
        _fd = open(database.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        _created = _fd >= 0;
        // Another process made it meanwhile.
        if (_fd < 0 && errno == EEXIST) _fd = open(database.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (_fd < 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) return true;
        error = "cannot open " + database + ": " + std::strerror(errno);
        return false;
    }
    if (flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another server is using " + database + "; stop it first"
                                     : "cannot lock " + database + ": " + std::strerror(errno);
        close(_fd);
        _fd = -1;
        return false;
    }
    return true;
}

}  // namespace server
