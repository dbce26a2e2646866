/*
 * Tests whether a TCP connection can be made by trying the resolved addresses in turn until one
 * accepts. Each socket is closed straight after its attempt.
 */
#include "engine/net/tcp_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace engine {

bool TcpProbe::Accepts(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted, so a host that refuses on one can still accept on
    // the other.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool accepted = false;
    for (addrinfo* a = found; a != nullptr && !accepted; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            accepted = true;
        } else if (errno == EINPROGRESS) {
            // The connection is still being made. The socket turns writable when the attempt ends,
            // whether it worked or not, so SO_ERROR is read to tell a refusal from a success.
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            accepted = ::poll(&p, 1, timeoutMs) == 1 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return accepted;
}

}  // namespace engine
