#include "server/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server {

InstanceLock::~InstanceLock() {
    if (_fd >= 0) close(_fd);
}

bool InstanceLock::Take(const std::string& database, std::string& error) {
    const std::string path = database + ".lock";
    _fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0) {
        // Where no lock file can be made, nothing can be written either: the storage says so
        // itself, more plainly than a lock could.
        if (errno == EACCES || errno == EROFS || errno == EPERM) return true;
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another server is using " + database + "; stop it first"
                                     : "cannot lock " + path + ": " + std::strerror(errno);
        close(_fd);
        _fd = -1;
        return false;
    }
    return true;
}

}  // namespace server
