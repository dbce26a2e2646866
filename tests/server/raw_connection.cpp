/*
 * Gives tests a blocking TCP socket to the loopback address over which they can send any bytes,
 * complete or not. The constructor connects or leaves _fd at -1, which the other methods check
 * first. Reading runs until the peer closes or the time is up, and remembers a close in _closed
 * for later calls.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace server::test {

RawConnection::RawConnection(int port) {
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(_fd);
        _fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (_fd >= 0) close(_fd);
}

bool RawConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the test process.
        const ssize_t n = send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return _fd >= 0;
}

std::string RawConnection::ReadUntilClosed(double waitSeconds) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (_fd >= 0 && !_closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[4096];
        const ssize_t n = recv(_fd, buf, sizeof buf, 0);
        // An orderly end gives 0 and a reset gives -1; both count as closed.
        if (n <= 0) {
            _closed = true;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool RawConnection::ClosedByServer(double waitSeconds) {
    // Bytes that arrive while waiting are dropped, so read an answer before asking this.
    ReadUntilClosed(waitSeconds);
    return _closed;
}

int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    // "HTTP/1.1 " is 9 characters long and the code has three digits, hence the minimum of 12.
    return std::atoi(answer.c_str() + 9);
}

}  // namespace server::test
