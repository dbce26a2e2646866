#pragma once
// The event-driven HTTP layer: a few I/O threads read and write every connection, each thread
// its own connections, and the routes run on a worker pool of their own, so a slow storage call
// never stalls reading and an idle or slow connection costs a little memory, never a thread.
// Every limit of HttpLimits is enforced while a request is read; TLS when a certificate is given.

#include <functional>
#include <memory>
#include <string>

#include "server/http/http_limits.h"
#include "server/http/http_request.h"

namespace server {

struct HttpCore;

class HttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;
    // What a split route leaves to be finished; its answer is sent.
    using Rest = std::function<HttpAnswer()>;
    // Hands a split route's answer to its connection, from any thread and exactly once: the
    // function runs on the connection's I/O thread and its answer is sent.
    using Reply = std::function<void(Rest finish)>;
    // How a split route goes on when it does not answer at once: a worker runs `OnWorker`, or
    // `Elsewhere` is called at once on the I/O thread, must not wait either, and hands the work
    // on to something that answers through the reply (Run waits for every reply handed out).
    struct Later {
        Rest OnWorker;
        std::function<void(Reply reply)> Elsewhere;
    };
    // A route begun on the I/O thread: it answers there, or fills `later`. It must not wait on
    // anything. The request stays as it is until the answer is sent, so what goes on may keep a
    // reference to it.
    using SplitHandler = std::function<HttpAnswer(const HttpRequest&, Later& later)>;

    struct Options {
        HttpLimits Limits;
        int IoThreads = 2;
        int Workers = 64;
        std::string TlsCertFile;  // HTTPS when both are given
        std::string TlsKeyFile;
        // Peers the per-address connection cap does not count; asked at every accept.
        std::function<bool(const std::string& address)> Uncapped;
        // Told of every answered request on an I/O thread, so it must be quick.
        std::function<void(const HttpExchange&)> OnAnswered;
    };

    explicit HttpServer(Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // A route runs on the worker pool; `onIoThread` is for answers that never wait on anything.
    // A GET route also answers HEAD: the same status and headers, no body.
    void Route(const std::string& method, const std::string& path, Handler handler, bool onIoThread = false);
    void RouteSplit(const std::string& method, const std::string& path, SplitHandler handler);

    // Binds the address and port (port 0: any free port). False with the reason when it cannot.
    bool Bind(const std::string& address, int port, std::string& error);
    int Port() const;
    // Serves until Stop() has finished; returns once every route in flight has answered.
    void Run();
    // Stops accepting, closes idle and half-read connections at once and lets the requests in
    // flight answer for at most graceSeconds. Safe from any thread, also before Run.
    void Stop(double graceSeconds = 5.0);
    // Connections open right now.
    int OpenConnections() const;

private:
    std::unique_ptr<HttpCore> _core;
};

}  // namespace server
