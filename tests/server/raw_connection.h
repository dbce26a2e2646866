#pragma once
// A bare TCP connection to the test server, for requests no well-behaved client would send:
// half-written headers, refused encodings, more headers than allowed.

#include <string>

namespace server::test {

class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return _fd >= 0; }
    bool Send(const std::string& bytes);
    // Everything the server sends until it closes the connection, or until waitSeconds pass.
    std::string ReadUntilClosed(double waitSeconds);
    // True when the server closed the connection within waitSeconds.
    bool ClosedByServer(double waitSeconds);

private:
    int _fd = -1;
    bool _closed = false;
};

// The status code of an HTTP answer's first line; 0 when there is none.
int StatusOf(const std::string& answer);

}  // namespace server::test
