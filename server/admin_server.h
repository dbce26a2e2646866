#pragma once
// The operator's endpoints, on an address of their own that defaults to loopback:
// GET /healthz (the process answers), GET /readyz (the database answers a query and commits a
// write in time) and GET /metrics (the Prometheus text format). Requests from public addresses
// are refused, so binding it wider by mistake does not publish it.

#include <functional>
#include <string>

#include "server/http/http_server.h"
#include "server/server_metrics.h"
#include "server/storage.h"

namespace server {

class AdminServer {
public:
    // openConnections reads the game listener's gauge.
    AdminServer(Storage& storage, const ServerMetrics& metrics, std::function<int()> openConnections,
                double readySeconds = 2.0);

    bool Bind(const std::string& address, int port, std::string& error);
    int Port() const { return _http.Port(); }
    void Run() { _http.Run(); }
    void Stop() { _http.Stop(1.0); }

    // Loopback and the private ranges: where an operator's collector lives.
    static bool IsPrivateAddress(const std::string& address);

private:
    HttpAnswer Ready() const;

    Storage& _storage;
    const ServerMetrics& _metrics;
    std::function<int()> _openConnections;
    double _readySeconds;
    HttpServer _http;
};

}  // namespace server
