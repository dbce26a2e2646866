#pragma once
// Whether something accepts a TCP connection at an address: a bounded check, nothing sent.

#include <string>

namespace engine {

class TcpProbe {
public:
    // host is a numeric address or a name of the local resolver; waits at most timeoutMs.
    static bool Accepts(const std::string& host, int port, int timeoutMs);
};

}  // namespace engine
