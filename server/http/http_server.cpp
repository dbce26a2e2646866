#include "server/http/http_server.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "server/http/http_core.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// The sweep of the deadlines runs several times within the shortest of them, so a connection
// is closed at most an eighth of its time late, and never more often than it needs to.
constexpr int kSweepsPerDeadline = 8;
constexpr double kFinestSweepSeconds = 0.005;
constexpr double kCoarsestSweepSeconds = 0.25;

std::chrono::steady_clock::duration SweepInterval(const HttpLimits& l) {
    const double shortest = std::min({l.IdleSeconds, l.RequestSeconds, l.KeepAliveSeconds, kGoodbyeSeconds});
    const double every =
        std::clamp(shortest / kSweepsPerDeadline, kFinestSweepSeconds, kCoarsestSweepSeconds);
    return LoopSeconds(every);
}

std::vector<std::unique_ptr<IoLoop>> MakeLoops(const HttpServer::Options& options) {
    std::vector<std::unique_ptr<IoLoop>> loops;
    const int count = std::max(1, options.IoThreads);
    for (int i = 0; i < count; ++i)
        loops.push_back(std::make_unique<IoLoop>(SweepInterval(options.Limits), i, count));
    return loops;
}

}  // namespace

HttpCore::HttpCore(const HttpServer::Options& options)
    : Options(options),
      Cap(options.Limits.ConnectionsPerAddress, options.Uncapped),
      RequestIdPrefix(static_cast<uint32_t>(std::random_device{}())),
      Workers(static_cast<size_t>(std::max(1, options.Workers))),
      Loops(MakeLoops(options)),
      Acceptor(Loops.front()->Io()) {}

const HttpRoute* HttpCore::Find(std::string_view method, std::string_view path, int& status) const {
    auto byPath = Routes.find(path);
    if (byPath == Routes.end()) {
        status = 404;
        return nullptr;
    }
    auto byMethod = byPath->second.find(method);
    // HEAD is GET without the body: the session leaves the body out.
    if (byMethod == byPath->second.end() && method == "HEAD") byMethod = byPath->second.find("GET");
    if (byMethod == byPath->second.end()) {
        status = 405;
        return nullptr;
    }
    return &byMethod->second;
}

void HttpCore::Opened() {
    std::lock_guard<std::mutex> lock(ConnectionsMutex);
    ++OpenConnections;
}

void HttpCore::Closed() {
    std::lock_guard<std::mutex> lock(ConnectionsMutex);
    if (--OpenConnections == 0) ConnectionsGone.notify_all();
}

void HttpCore::ReplyHandedOut() {
    std::lock_guard<std::mutex> lock(ConnectionsMutex);
    ++PendingReplies;
}

void HttpCore::ReplyCalled() {
    std::lock_guard<std::mutex> lock(ConnectionsMutex);
    if (--PendingReplies == 0) RepliesGone.notify_all();
}

namespace {

void AcceptNext(HttpCore& core);

// A failed accept (out of file descriptors, say) is tried again after a pause rather than in a
// tight loop that would take an I/O thread.
void AcceptLater(HttpCore& core) {
    auto timer =
        std::make_shared<asio::steady_timer>(core.Loops.front()->Io(), std::chrono::milliseconds(50));
    timer->async_wait([&core, timer](boost::system::error_code) {
        if (!core.Stopping) AcceptNext(core);
    });
}

void AcceptNext(HttpCore& core) {
    IoLoop& loop = *core.Loops[core.NextLoop++ % core.Loops.size()];
    core.Acceptor.async_accept(loop.Io(), [&core, &loop](boost::system::error_code ec, HttpSocket socket) {
        if (core.Stopping || ec == asio::error::operation_aborted) return;
        if (ec) return AcceptLater(core);
        boost::system::error_code peerError;
        auto peer = socket.remote_endpoint(peerError);
        if (!peerError) {
            std::string address = peer.address().to_string();
            if (core.Cap.TryTake(address)) {
                socket.set_option(tcp::no_delay(true), peerError);
                // The connection lives on its loop's thread from its first step on.
                asio::post(loop.Io(), [&core, &loop, socket = std::move(socket),
                                       address = std::move(address)]() mutable {
                    StartHttpConnection(core, loop, std::move(socket), std::move(address));
                });
            }
            // Over the cap the socket is simply closed: the address has its connections.
        }
        AcceptNext(core);
    });
}

}  // namespace

HttpServer::HttpServer(Options options) : _core(std::make_unique<HttpCore>(options)) {}

HttpServer::~HttpServer() {
    Stop(0);
    _core->Workers.join();
    for (auto& loop : _core->Loops) loop->DeleteAll();
}

void HttpServer::Route(const std::string& method, const std::string& path, Handler handler, bool onIoThread) {
    HttpRoute& route = _core->Routes[path][method];
    route = {};
    (onIoThread ? route.OnIoThread : route.Handler) = std::move(handler);
}

void HttpServer::RouteSplit(const std::string& method, const std::string& path, SplitHandler handler) {
    HttpRoute& route = _core->Routes[path][method];
    route = {};
    route.Split = std::move(handler);
}

bool HttpServer::Bind(const std::string& address, int port, std::string& error) {
    auto& core = *_core;
    if (!core.Options.TlsCertFile.empty()) {
        // The presence of this context is what makes StartHttpConnection choose TLS sessions.
        core.Tls.emplace(asio::ssl::context::tls_server);
        boost::system::error_code ec;
        core.Tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                  asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                  asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                              ec);
        // Each step runs only if the one before succeeded, so `ec` keeps the first error for the
        // message.
        if (!ec) core.Tls->use_certificate_chain_file(core.Options.TlsCertFile, ec);
        if (!ec) core.Tls->use_private_key_file(core.Options.TlsKeyFile, asio::ssl::context::pem, ec);
        if (ec) {
            error = "the TLS certificate or key cannot be used: " + ec.message();
            return false;
        }
    }
    boost::system::error_code ec;
    // Accepts a literal IPv4 or IPv6 address, not a host name.
    auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "not an address to listen on: " + address;
        return false;
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    // Reads `ec` as it stands when called. Closing the acceptor leaves it unopened, so a Run after
    // a failed Bind returns at once.
    auto fail = [&](const char* what) {
        error = std::string("cannot listen on ") + address + ":" + std::to_string(port) + " (" + what + ": " +
                ec.message() + ")";
        boost::system::error_code ignored;
        core.Acceptor.close(ignored);
        return false;
    };
    core.Acceptor.open(endpoint.protocol(), ec);
    if (ec) return fail("open");
    core.Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    core.Acceptor.bind(endpoint, ec);
    if (ec) return fail("bind");
    // A burst of reconnecting clients must not overflow the queue of pending connections.
    core.Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("listen");
    return true;
}

// After binding to port 0 this gives the port the system chose; it is 0 while nothing is bound.
int HttpServer::Port() const {
    boost::system::error_code ec;
    auto endpoint = _core->Acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void HttpServer::Run() {
    auto& core = *_core;
    if (core.Stopping || !core.Acceptor.is_open()) return;
    asio::post(core.Loops.front()->Io(), [&core] { AcceptNext(core); });
    std::vector<std::thread> more;
    for (size_t i = 1; i < core.Loops.size(); ++i) more.emplace_back([&core, i] { core.Loops[i]->Run(); });
    core.Loops.front()->Run();
    for (auto& t : more) t.join();
    // The workers and the replies handed out may still post answers to the loops: the
    // connections go only after them.
    core.Workers.join();
    {
        std::unique_lock<std::mutex> lock(core.ConnectionsMutex);
        core.RepliesGone.wait(lock, [&core] { return core.PendingReplies == 0; });
    }
    for (auto& loop : core.Loops) loop->DeleteAll();
}

void HttpServer::Stop(double graceSeconds) {
    auto& core = *_core;
    if (core.Stopping.exchange(true)) return;
    asio::post(core.Loops.front()->Io(), [&core] {
        boost::system::error_code ignored;
        core.Acceptor.close(ignored);
    });
    for (auto& loop : core.Loops) asio::post(loop->Io(), [l = loop.get()] { l->ShutdownAll(); });
    // The connections close themselves once they have answered; whatever is still open after
    // the grace time is dropped with the loops.
    {
        std::unique_lock<std::mutex> lock(core.ConnectionsMutex);
        core.ConnectionsGone.wait_for(lock, std::chrono::duration<double>(graceSeconds),
                                      [&core] { return core.OpenConnections == 0; });
    }
    for (auto& loop : core.Loops) loop->Stop();
}

int HttpServer::OpenConnections() const {
    std::lock_guard<std::mutex> lock(_core->ConnectionsMutex);
    return _core->OpenConnections;
}

}  // namespace server
