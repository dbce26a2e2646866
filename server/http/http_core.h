#pragma once
// What the listener and its connections share. Internal to the HTTP layer.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/http/address_cap.h"
#include "server/http/http_server.h"

namespace server {

// A connection as the listener sees it: something to close when the server stops.
class HttpConnection {
public:
    virtual ~HttpConnection() = default;
    // Closes the connection once its request in flight (if any) has been answered.
    virtual void Shutdown() = 0;
};

struct HttpRoute {
    HttpServer::Handler Handler;
    bool OnIoThread = false;
};

struct HttpCore {
    explicit HttpCore(const HttpServer::Options& options);

    // The route of a request: nullptr with the status to answer when there is none.
    const HttpRoute* Find(const std::string& method, const std::string& path, int& status) const;
    RequestId NextRequestId();

    // Every open connection, so Stop can reach them.
    std::list<std::weak_ptr<HttpConnection>>::iterator Register(std::weak_ptr<HttpConnection> connection);
    void Unregister(std::list<std::weak_ptr<HttpConnection>>::iterator it);

    HttpServer::Options Options;
    std::map<std::string, std::map<std::string, HttpRoute>> Routes;  // path -> method -> route
    AddressCap Cap;
    std::atomic<bool> Stopping{false};
    std::atomic<uint64_t> RequestCount{0};
    uint32_t RequestIdPrefix = 0;

    mutable std::mutex ConnectionsMutex;
    std::condition_variable ConnectionsGone;
    std::list<std::weak_ptr<HttpConnection>> Connections;
    int OpenConnections = 0;

    std::optional<boost::asio::ssl::context> Tls;
    // Declared after everything the connections use: the pool and the I/O context go first.
    boost::asio::thread_pool Workers;
    boost::asio::io_context Io;
    boost::asio::ip::tcp::acceptor Acceptor;
};

// Starts serving one accepted connection; it releases its address's place when it ends.
void StartHttpConnection(HttpCore& core, boost::asio::ip::tcp::socket socket, std::string address);

}  // namespace server
