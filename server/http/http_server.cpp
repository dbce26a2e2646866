#include "server/http/http_server.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "server/http/http_core.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

HttpCore::HttpCore(const HttpServer::Options& options)
    : Options(options),
      Cap(options.Limits.ConnectionsPerAddress, options.Uncapped),
      RequestIdPrefix(static_cast<uint32_t>(std::random_device{}())),
      Workers(static_cast<size_t>(std::max(1, options.Workers))),
      Acceptor(Io) {}

const HttpRoute* HttpCore::Find(const std::string& method, const std::string& path, int& status) const {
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

RequestId HttpCore::NextRequestId() {
    return RequestId{RequestIdPrefix, RequestCount.fetch_add(1, std::memory_order_relaxed) + 1};
}

std::list<std::weak_ptr<HttpConnection>>::iterator HttpCore::Register(
    std::weak_ptr<HttpConnection> connection) {
    std::lock_guard<std::mutex> lock(ConnectionsMutex);
    ++OpenConnections;
    return Connections.insert(Connections.end(), std::move(connection));
}

void HttpCore::Unregister(std::list<std::weak_ptr<HttpConnection>>::iterator it) {
    std::lock_guard<std::mutex> lock(ConnectionsMutex);
    Connections.erase(it);
    if (--OpenConnections == 0) ConnectionsGone.notify_all();
}

namespace {

void Accept(HttpCore& core);

// A failed accept (out of file descriptors, say) is tried again after a pause rather than in a
// tight loop that would take an I/O thread.
void AcceptLater(HttpCore& core) {
    auto timer = std::make_shared<asio::steady_timer>(core.Io, std::chrono::milliseconds(50));
    timer->async_wait([&core, timer](boost::system::error_code) {
        if (!core.Stopping) Accept(core);
    });
}

void Accept(HttpCore& core) {
    core.Acceptor.async_accept(asio::make_strand(core.Io),
                               [&core](boost::system::error_code ec, tcp::socket socket) {
                                   if (core.Stopping || ec == asio::error::operation_aborted) return;
                                   if (ec) return AcceptLater(core);
                                   boost::system::error_code peerError;
                                   auto peer = socket.remote_endpoint(peerError);
                                   if (!peerError) {
                                       std::string address = peer.address().to_string();
                                       if (core.Cap.TryTake(address)) {
                                           socket.set_option(tcp::no_delay(true), peerError);
                                           StartHttpConnection(core, std::move(socket), std::move(address));
                                       }
                                       // Over the cap the socket is simply closed: the address has its
                                       // connections.
                                   }
                                   Accept(core);
                               });
}

}  // namespace

HttpServer::HttpServer(Options options) : _core(std::make_unique<HttpCore>(options)) {}

HttpServer::~HttpServer() {
    Stop(0);
    _core->Workers.join();
}

void HttpServer::Route(const std::string& method, const std::string& path, Handler handler, bool onIoThread) {
    _core->Routes[path][method] = HttpRoute{std::move(handler), onIoThread};
}

bool HttpServer::Bind(const std::string& address, int port, std::string& error) {
    auto& core = *_core;
    if (!core.Options.TlsCertFile.empty()) {
        core.Tls.emplace(asio::ssl::context::tls_server);
        boost::system::error_code ec;
        core.Tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                  asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                  asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                              ec);
        if (!ec) core.Tls->use_certificate_chain_file(core.Options.TlsCertFile, ec);
        if (!ec) core.Tls->use_private_key_file(core.Options.TlsKeyFile, asio::ssl::context::pem, ec);
        if (ec) {
            error = "the TLS certificate or key cannot be used: " + ec.message();
            return false;
        }
    }
    boost::system::error_code ec;
    auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "not an address to listen on: " + address;
        return false;
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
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

int HttpServer::Port() const {
    boost::system::error_code ec;
    auto endpoint = _core->Acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void HttpServer::Run() {
    auto& core = *_core;
    if (core.Stopping || !core.Acceptor.is_open()) return;
    asio::post(core.Io, [&core] { Accept(core); });
    std::vector<std::thread> more;
    for (int i = 1; i < core.Options.IoThreads; ++i) more.emplace_back([&core] { core.Io.run(); });
    core.Io.run();
    for (auto& t : more) t.join();
    core.Workers.join();
}

void HttpServer::Stop(double graceSeconds) {
    auto& core = *_core;
    if (core.Stopping.exchange(true)) return;
    asio::post(core.Io, [&core] {
        boost::system::error_code ignored;
        core.Acceptor.close(ignored);
        std::vector<std::shared_ptr<HttpConnection>> open;
        {
            std::lock_guard<std::mutex> lock(core.ConnectionsMutex);
            for (auto& weak : core.Connections) {
                if (auto c = weak.lock()) open.push_back(std::move(c));
            }
        }
        for (auto& c : open) c->Shutdown();
    });
    // The connections close themselves once they have answered; whatever is still open after
    // the grace time is dropped with the I/O context.
    {
        std::unique_lock<std::mutex> lock(core.ConnectionsMutex);
        core.ConnectionsGone.wait_for(lock, std::chrono::duration<double>(graceSeconds),
                                      [&core] { return core.OpenConnections == 0; });
    }
    core.Io.stop();
}

int HttpServer::OpenConnections() const {
    std::lock_guard<std::mutex> lock(_core->ConnectionsMutex);
    return _core->OpenConnections;
}

}  // namespace server
