#include "server/http/http_request.h"

#include <strings.h>

#include <cstdio>

namespace server {

std::string RequestId::Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "%08x-%llu", Prefix, static_cast<unsigned long long>(Serial));
    return text;
}

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

}  // namespace server
