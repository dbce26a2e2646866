/*
 * Looks up a request header by name, ignoring case; the first match wins, and none gives an empty
 * string.
 */
#include "server/http/http_request.h"

#include <strings.h>

namespace server {

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

}  // namespace server
