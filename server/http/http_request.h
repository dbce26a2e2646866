#pragma once
// What the HTTP layer hands a route, and what the route answers. Kept free of any HTTP library
// so the game rules never see the transport.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
    std::string Method;  // "GET", "POST"
    std::string Path;    // the target without its query
    std::string RemoteAddress;
    std::string Body;
    // Every header as it came, in order (names as sent; compare with Header()).
    std::vector<std::pair<std::string, std::string>> Headers;
    // Identifies the request in the log lines it causes.
    std::string Id;

    // The first header of that name (case-insensitive), empty when absent.
    std::string Header(std::string_view name) const;
};

struct HttpAnswer {
    int Status = 200;
    std::string Body;
    std::string ContentType;
};

// One request and its answer, as the access log and the metrics see them.
struct HttpExchange {
    std::string Method;  // empty when the request line did not parse
    std::string Path;
    std::string RemoteAddress;
    std::string Id;
    int Status = 0;
    double Seconds = 0;  // from the request's first byte until its answer is sent
};

}  // namespace server
