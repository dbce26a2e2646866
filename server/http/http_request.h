#pragma once
// What the HTTP layer hands a route, and what the route answers. Kept free of any HTTP library
// so the game rules never see the transport.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Identifies a request in the log lines it causes: the server's random prefix and the request's
// number, written out only when a line is.
struct RequestId {
    uint32_t Prefix = 0;
    uint64_t Serial = 0;
    std::string Text() const;  // "%08x-%llu"
};

struct HttpRequest {
    std::string Method;  // "GET", "POST"
    std::string Path;    // the target without its query
    std::string RemoteAddress;
    std::string Body;
    // Every header as it came, in order (names as sent; compare with Header()).
    std::vector<std::pair<std::string, std::string>> Headers;
    RequestId Id;

    // The first header of that name (case-insensitive), empty when absent.
    std::string Header(std::string_view name) const;
};

struct HttpAnswer {
    int Status = 200;
    std::string Body;
    std::string_view ContentType;  // a name that outlives the server, such as a literal
};

// One request and its answer, as the access log and the metrics see them, for as long as they
// are told of it.
struct HttpExchange {
    std::string_view Method;  // empty when the request line did not parse
    std::string_view Path;
    std::string_view RemoteAddress;
    RequestId Id;
    int Status = 0;
    double Seconds = 0;  // from the request's first byte until its answer is sent
};

}  // namespace server
