#pragma once
// What one connection may cost the server: sizes checked while a request is read, and the
// times after which a connection that does not get on with it is closed.

#include <cstddef>

namespace server {

struct HttpLimits {
    size_t HeaderBytes = 16 * 1024;  // request line and every header together
    size_t MaxHeaders = 64;
    size_t BodyBytes = 64 * 1024;
    double RequestSeconds = 10.0;     // from a request's first byte to its last
    double IdleSeconds = 10.0;        // a new connection's wait for its first byte
    double KeepAliveSeconds = 5.0;    // an open connection's wait for its next request
    int KeepAliveMax = 100;           // requests per connection before it is closed
    int ConnectionsPerAddress = 256;  // 0: no cap
};

}  // namespace server
