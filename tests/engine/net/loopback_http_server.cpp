#include "loopback_http_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "engine/core/json_record.h"
#include "loopback_socket.h"

namespace nettest {

namespace {

std::string Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

std::string Head(int status, const std::string& extra, bool keepAlive) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n" + extra +
           (keepAlive ? "" : "Connection: close\r\n") + "\r\n";
}

std::string Whole(int status, const std::string& body, const std::string& type, bool keepAlive) {
    return Head(status,
                "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
                keepAlive) +
           body;
}

// The number after a prefix of the path ("/bytes/12" -> 12).
long Tail(const std::string& path, const std::string& prefix) {
    // Callers have already checked that the path starts with the prefix. Without digits after it
    // the result is 0.
    return std::strtol(path.c_str() + prefix.size(), nullptr, 10);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    // The socket listens and the port is known before the thread starts, so a client may connect
    // as soon as the constructor returns.
    _listen = ListenLoopback(256, _port);
    _acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Set before the shutdowns, so that a thread woken from accept or recv finds the flag and
    // leaves.
    _stop = true;
    ::shutdown(_listen, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (int fd : _open) ::shutdown(fd, SHUT_RDWR);
    }
    // The mutex was taken after the flag was set, so no waiter can test the old flag and fall
    // asleep after this call.
    _stopped.notify_all();
    // Joined before the workers, because until it ends it may still add one.
    _acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taken out under the lock but joined without it, since a worker needs the mutex to finish
        // Serve.
        workers.swap(_workers);
    }
    for (auto& w : workers) w.join();
    ::close(_listen);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

// Replaces an earlier answer for the same path and takes precedence over the built-in paths,
// because Answer looks here first.
void LoopbackHttpServer::Route(const std::string& path, int status, std::string body,
                               std::string contentType) {
    std::lock_guard<std::mutex> lock(_mutex);
    _routes[path] = Fixed{status, std::move(body), std::move(contentType)};
}

void LoopbackHttpServer::RouteOnce(const std::string& path, int status, std::string body,
                                   std::string contentType) {
    std::lock_guard<std::mutex> lock(_mutex);
    _once[path].push_back(Fixed{status, std::move(body), std::move(contentType)});
}

// Compares the path as it was sent, query included: a request for "/a?x=1" is not a hit on "/a",
// although Answer drops the query when it looks up a route.
int LoopbackHttpServer::Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(
        std::count_if(_seen.begin(), _seen.end(), [&](const Seen& s) { return s.Path == path; }));
}

std::vector<LoopbackHttpServer::Seen> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _seen;
}

std::string LoopbackHttpServer::Pattern(size_t n) {
    std::string s(n, '\0');
    // Begins "ahovc". The steps of 7 alone would repeat every 26 bytes; i / 251 shifts the letters
    // once per 251 bytes, which helps lost or swapped blocks show up.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

void LoopbackHttpServer::Hold() {
    std::lock_guard<std::mutex> lock(_mutex);
    _held = true;
}

void LoopbackHttpServer::Release() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = false;
    }
    _stopped.notify_all();
}

bool LoopbackHttpServer::Wait(int ms) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The predicate looks at the stop flag alone, so the notification from Release does not cut a
    // delay short.
    return !_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stop.load(); });
}

void LoopbackHttpServer::AcceptLoop() {
    while (!_stop) {
        int fd = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (_stop) return;
            continue;
        }
        ++_connections;
        std::lock_guard<std::mutex> lock(_mutex);
        // Tested again under the mutex: the destructor may have gone through _open already, and a
        // descriptor added now would never be shut down, leaving its worker stuck in recv.
        if (_stop) {
            ::close(fd);
            return;
        }
        _open.push_back(fd);
        _workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void LoopbackHttpServer::Serve(int fd) {
    // Lives across requests, so bytes read past the end of one request become the start of the
    // next.
    std::string in;
    char buf[8192];
    bool open = true;
    while (open && !_stop) {
        size_t headEnd;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            in.append(buf, static_cast<size_t>(n));
        }
        if (!open) break;
        Seen req;
        const std::string head = in.substr(0, headEnd);
        in.erase(0, headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        // For "GET /bytes/12 HTTP/1.1" the spaces are at 3 and 13, so the path is the 9 characters
        // from 4.
        const size_t sp1 = first.find(' ');
        const size_t sp2 = first.find(' ', sp1 + 1);
        req.Method = first.substr(0, sp1);
        req.Path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        const bool http10 = first.find("HTTP/1.0") != std::string::npos;
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            // The last header line has no CRLF left in head, so it runs to the end, and the step
            // of 2 below then ends the loop.
            if (end == std::string::npos) end = head.size();
            const std::string line = head.substr(pos, end - pos);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                size_t v = colon + 1;
                while (v < line.size() && line[v] == ' ') ++v;
                req.Headers[name] = line.substr(v);
            }
            pos = end + 2;
        }
        const size_t length = req.Headers.count("content-length")
                                  ? std::strtoul(req.Headers["content-length"].c_str(), nullptr, 10)
                                  : 0;
        while (in.size() < length) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
        }
        req.Body = in.substr(0, std::min(length, in.size()));
        in.erase(0, req.Body.size());
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Recorded before the answer, so a test can count requests that are held or never
            // answered.
            _seen.push_back(req);
        }
        const bool keepAlive = !http10 && req.Headers["connection"] != "close";
        open = Answer(fd, req, keepAlive) && keepAlive;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Removed and closed under one lock, so the destructor cannot shut down a descriptor number
    // that the system has already given to another socket.
    _open.erase(std::remove(_open.begin(), _open.end(), fd), _open.end());
    ::close(fd);
}

bool LoopbackHttpServer::Answer(int fd, const Seen& req, bool keepAlive) {
    const std::string path = req.Path.substr(0, req.Path.find('?'));
    {
        std::unique_lock<std::mutex> lock(_mutex);
        auto once = _once.find(path);
        const bool queued = once != _once.end() && !once->second.empty();
        if (queued || _routes.count(path) != 0) {
            // The answer is the one due when the request came, however long it is held.
            Fixed fixed;
            if (queued) {
                fixed = once->second.front();
                once->second.pop_front();
            } else {
                fixed = _routes[path];
            }
            _stopped.wait(lock, [this] { return !_held || _stop.load(); });
            if (_stop) return false;
            lock.unlock();
            return SendAll(fd, Whole(fixed.Status, fixed.Body, fixed.ContentType, keepAlive));
        }
    }
    if (path.rfind("/status/", 0) == 0) {
        const int status = static_cast<int>(Tail(path, "/status/"));
        return SendAll(fd, Whole(status, "status " + std::to_string(status), "text/plain", keepAlive));
    }
    if (path.rfind("/delay/", 0) == 0) {
        if (!Wait(static_cast<int>(Tail(path, "/delay/")))) return false;
        return SendAll(fd, Whole(200, "late", "text/plain", keepAlive));
    }
    if (path.rfind("/bytes/", 0) == 0) {
        return SendAll(fd, Whole(200, Pattern(static_cast<size_t>(Tail(path, "/bytes/"))),
                                 "application/octet-stream", keepAlive));
    }
    if (path.rfind("/chunked/", 0) == 0) {
        const std::string body = Pattern(static_cast<size_t>(Tail(path, "/chunked/")));
        if (!SendAll(fd, Head(200, "Transfer-Encoding: chunked\r\n", keepAlive))) return false;
        constexpr size_t kChunk = 5000;
        for (size_t at = 0; at < body.size(); at += kChunk) {
            const std::string part = body.substr(at, kChunk);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", part.size());
            if (!SendAll(fd, size + part + "\r\n")) return false;
        }
        return SendAll(fd, "0\r\n\r\n");
    }
    if (path == "/truncated") {
        SendAll(fd, Head(200, "Content-Length: 100\r\n", false) + "0123456789");
        return false;
    }
    if (path == "/stall") {
        if (!SendAll(fd, Head(200, "Content-Length: 100\r\n", false) + "0123456789")) return false;
        while (Wait(1000)) {
        }
        return false;
    }
    if (path == "/silent") {
        while (Wait(1000)) {
        }
        return false;
    }
    if (path == "/loop") return SendAll(fd, Head(302, "Location: /loop\r\nContent-Length: 0\r\n", keepAlive));
    if (path == "/redirect") {
        return SendAll(fd, Head(302, "Location: /bytes/5\r\nContent-Length: 0\r\n", keepAlive));
    }
    if (path == "/echo") {
        engine::json::Json headers = engine::json::Json::object();
        for (const auto& [k, v] : req.Headers) headers[k] = v;
        engine::json::Json out = {
            {"method", req.Method}, {"path", req.Path}, {"headers", headers}, {"body", req.Body}};
        return SendAll(fd, Whole(200, out.dump(), "application/json", keepAlive));
    }
    return SendAll(fd, Whole(404, "no such path", "text/plain", keepAlive));
}

}  // namespace nettest
