#include "server/admin_server.h"

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <ctime>

namespace server {

namespace {
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

// A prober asks for a few bytes and reads a few back at once: a connection that stays silent
// longer is not one, and goes soon, and the cap leaves room for the probers beside a handful of
// such connections from their own address (a shared node, a proxy).
constexpr int kConnectionsPerAddress = 64;
constexpr double kSilentSeconds = 2.0;

HttpServer::Options AdminOptions() {
    HttpServer::Options o;
    o.IoThreads = 1;
    o.Workers = 2;
    o.Limits.ConnectionsPerAddress = kConnectionsPerAddress;
    o.Limits.IdleSeconds = kSilentSeconds;
    o.Limits.RequestSeconds = kSilentSeconds;
    o.Limits.KeepAliveSeconds = kSilentSeconds;
    return o;
}
}  // namespace

AdminServer::AdminServer(Storage& storage, const ServerMetrics& metrics, std::function<int()> openConnections,
                         double readySeconds)
    : _storage(storage),
      _metrics(metrics),
      _openConnections(std::move(openConnections)),
      _readySeconds(readySeconds),
      _http(AdminOptions()) {
    // The returned lambda owns its handler, because it is called after this constructor's locals
    // are gone. The address test comes first, so a refused request reaches neither the database
    // nor the metrics.
    auto guarded = [](HttpServer::Handler handler) {
        return [handler = std::move(handler)](const HttpRequest& req) {
            if (!IsPrivateAddress(req.RemoteAddress)) return HttpAnswer{403, "forbidden\n", kText};
            return handler(req);
        };
    };
    _http.Route("GET", "/healthz", guarded([](const HttpRequest&) {
                    return HttpAnswer{200, "ok\n", kText};
                }),
                true);
    _http.Route("GET", "/readyz", guarded([this](const HttpRequest&) { return Ready(); }));
    _http.Route(
        "GET", "/metrics", guarded([this](const HttpRequest&) {
            return HttpAnswer{200, _metrics.Render(_openConnections(), _storage.Writer()), kMetricsType};
        }),
        true);
}

bool AdminServer::Bind(const std::string& address, int port, std::string& error) {
    return _http.Bind(address, port, error);
}

HttpAnswer AdminServer::Ready() const {
    // On an admin worker, never a game one. A database that answers later than the bound is
    // not ready either; one that hangs holds this worker, and the prober's own timeout says so.
    const auto start = std::chrono::steady_clock::now();
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const bool read = _storage.Run(false, [now](StorageTx& tx) {
        tx.LookupToken(std::string(), now);
        return !tx.Failed();
    });
    // A database that reads but cannot write (a full disk, a read-only file or role) would fail
    // every change: a write that changes nothing is committed, as at start.
    bool wrote = false;
    const bool committed =
        read && _storage.Run(true, [&wrote](StorageTx& tx) { return wrote = tx.ProbeWrite(); });
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!read) return HttpAnswer{503, "database failed\n", kText};
    if (!committed || !wrote) return HttpAnswer{503, "database cannot be written\n", kText};
    if (took > _readySeconds) return HttpAnswer{503, "database too slow\n", kText};
    return HttpAnswer{200, "ready\n", kText};
}

bool AdminServer::IsPrivateAddress(const std::string& text) {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(text, ec);
    if (ec) return false;
    if (address.is_v6()) {
        const auto v6 = address.to_v6();
        // A dual-stack socket reports IPv4 peers in mapped form; they are unwrapped to be judged
        // by the IPv4 ranges below.
        if (v6.is_v4_mapped()) {
            address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6);
        } else {
            const auto bytes = v6.to_bytes();
            // The mask drops the lowest bit, so first bytes 0xfc and 0xfd both match the unique
            // local range.
            return v6.is_loopback() || (bytes[0] & 0xfe) == 0xfc || v6.is_link_local();
        }
    }
    const auto b = address.to_v4().to_bytes();
    // The mask keeps the upper four bits, so after 172 a second byte of 16 to 31 matches and 32
    // does not.
    return b[0] == 127 || b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168);
}

}  // namespace server
