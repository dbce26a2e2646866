#include "loopback_proxy.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "loopback_socket.h"

namespace nettest {

namespace {

size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break keeps a longer header name with the same ending from matching. The
    // pattern is 17 characters long, so strtoul starts right after the colon, skips the space and
    // stops at the line end.
    const size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

// One whole message (head and a body of Content-Length bytes); false when the peer closed first.
bool ReadMessage(int fd, std::string& head, std::string& body) {
    std::string in;
    char buf[8192];
    size_t end;
    // The search covers all the bytes so far, so a blank line split between two reads is still
    // found.
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        in.append(buf, static_cast<size_t>(n));
    }
    head = in.substr(0, end + 4);
    // A read may already have brought part of the body along.
    body = in.substr(end + 4);
    const size_t length = ContentLength(head);
    while (body.size() < length) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        body.append(buf, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

LoopbackProxy::LoopbackProxy(int upstreamPort) : _upstreamPort(upstreamPort) {
    _listen = ListenLoopback(64, _port);
    _acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackProxy::~LoopbackProxy() {
    // Set before the shutdown that wakes accept, so the acceptor sees it and leaves its loop. It
    // is joined first, after which the worker list can no longer grow.
    _stop = true;
    ::shutdown(_listen, SHUT_RDWR);
    _acceptor.join();
    for (auto& w : _workers) w.join();
    ::close(_listen);
}

std::vector<std::string> LoopbackProxy::Heads() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heads;
}

void LoopbackProxy::AcceptLoop() {
    while (!_stop) {
        int fd = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(_mutex);
        _workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void LoopbackProxy::Serve(int client) {
    std::string head, body;
    if (ReadMessage(client, head, body)) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _heads.push_back(head);
        }
        const Mode mode = _mode.load();
        if (mode == Mode::ChangeBodyByte && !body.empty()) {
            // A digit becomes another digit: the JSON stays valid, only the signature breaks.
            for (char& c : body) {
                if (c >= '0' && c <= '8') {
                    ++c;
                    break;
                }
            }
        }
        int upstream = ConnectLoopback(_upstreamPort);
        std::string answerHead, answerBody;
        if (upstream >= 0 && SendAll(upstream, head + body)) {
            ++_forwarded;
            const bool answered = ReadMessage(upstream, answerHead, answerBody);
            // Dropped: the server has done the work, the client never hears of it.
            // One request per connection, and the client is told so: it never reuses one.
            if (answered && mode == Mode::GarbleAnswer) {
                // What a broken gateway might pass on: a success status, a body nobody can read.
                const std::string garbled = "<html>gateway</html>";
                SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                    std::to_string(garbled.size()) + "\r\nConnection: close\r\n\r\n" +
                                    garbled);
            } else if (answered && mode != Mode::DropAnswer) {
                answerHead.insert(answerHead.size() - 2, "Connection: close\r\n");
                SendAll(client, answerHead + answerBody);
            }
        }
        if (upstream >= 0) ::close(upstream);
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

}  // namespace nettest
