#pragma once
// The anchor of the HTTP figures: the least a Boost.Beast server does for an answer. It reads
// each request whole and answers 200 with a small fixed JSON body, on its own I/O threads,
// with no routes, limits, deadlines, log or metrics.

#include <memory>
#include <thread>
#include <vector>

namespace bench {

class BareBeastServer {
public:
    explicit BareBeastServer(int ioThreads);
    ~BareBeastServer();
    int Port() const { return _port; }

private:
    struct State;
    std::unique_ptr<State> _state;
    std::vector<std::thread> _threads;
    int _port = 0;
};

}  // namespace bench
