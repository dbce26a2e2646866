#pragma once
// What the listener and its connections share. Internal to the HTTP layer.

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/address_cap.h"
#include "server/http/http_server.h"
#include "server/http/io_loop.h"

namespace server {

// How long a closing connection is read away before it is dropped; the sweep of the deadlines
// counts it among them.
constexpr double kGoodbyeSeconds = 2.0;

// A time in seconds as the loops' clock counts it.
inline LoopConnection::Clock::duration LoopSeconds(double seconds) {
    return std::chrono::duration_cast<LoopConnection::Clock::duration>(
        std::chrono::duration<double>(seconds));
}

// A connection's socket, bound to its loop's context rather than to a type-erased executor.
using HttpSocket =
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

struct HttpRoute {
    HttpServer::Handler Handler;     // on a worker
    HttpServer::Handler OnIoThread;  // answered on the I/O thread
    HttpServer::SplitHandler Split;  // begun on the I/O thread, finished there or on a worker
};

struct HttpCore {
    explicit HttpCore(const HttpServer::Options& options);

    // The route of a request: nullptr with the status to answer when there is none.
    const HttpRoute* Find(std::string_view method, std::string_view path, int& status) const;

    // Counts the open connections, so Stop can wait until they are gone.
    void Opened();
    void Closed();

    HttpServer::Options Options;
    std::map<std::string, std::map<std::string, HttpRoute, std::less<>>, std::less<>>
        Routes;  // path -> method
    AddressCap Cap;
    std::atomic<bool> Stopping{false};
    uint32_t RequestIdPrefix = 0;

    mutable std::mutex ConnectionsMutex;
    std::condition_variable ConnectionsGone;
    int OpenConnections = 0;
    // Replies handed out by split routes and not called yet (under ConnectionsMutex): the
    // connections they name stay until they are.
    int PendingReplies = 0;
    std::condition_variable RepliesGone;
    void ReplyHandedOut();
    void ReplyCalled();

    std::optional<boost::asio::ssl::context> Tls;
    // Declared after everything the connections use: the pool and the loops go first. The
    // acceptor is on the first loop; each accepted connection goes to the next loop in turn.
    boost::asio::thread_pool Workers;
    std::vector<std::unique_ptr<IoLoop>> Loops;
    boost::asio::ip::tcp::acceptor Acceptor;
    size_t NextLoop = 0;
};

// Starts serving one accepted connection on the calling loop's thread; it releases its
// address's place when it ends.
void StartHttpConnection(HttpCore& core, IoLoop& loop, HttpSocket socket, std::string address);

}  // namespace server
