#pragma once
// One I/O thread's loop: an I/O context of its own, so every handler of a connection runs on
// that thread one after another and needs no strand, and the list of its connections, whose
// deadlines one coarse sweep checks instead of a timer armed and cancelled for every request.
// Internal to the HTTP layer.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>

namespace server {

class IoLoop;

// A connection as its loop sees it. Everything of it runs on the loop's thread.
class LoopConnection {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

    explicit LoopConnection(IoLoop& loop);
    virtual ~LoopConnection();
    LoopConnection(const LoopConnection&) = delete;
    LoopConnection& operator=(const LoopConnection&) = delete;

    // The sweep found the deadline passed: the connection is closed.
    virtual void Expire() = 0;
    // The server stops: the connection closes once its request in flight has been answered.
    virtual void Shutdown() = 0;

protected:
    IoLoop& _loop;
    // When the connection is closed if it has not got on by then; kNoDeadline while the workers
    // have its request.
    Clock::time_point _deadline = kNoDeadline;

private:
    friend class IoLoop;
    LoopConnection* _prev = nullptr;
    LoopConnection* _next = nullptr;
};

class IoLoop {
public:
    // `sweepEvery`: how late past its deadline a connection may be closed. The loop is number
    // `index` of `count`.
    IoLoop(std::chrono::steady_clock::duration sweepEvery, int index, int count);
    ~IoLoop();
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    boost::asio::io_context& Io() { return _io; }
    // Runs the loop on the calling thread until Stop.
    void Run();
    void Stop() { _io.stop(); }
    // A number for the next request of this loop, never one another loop of the server gives
    // (from 1; the loops take turns in the numbers, so no count is shared between threads).
    uint64_t NextSerial() { return ++_requests * _loops - _index; }
    // On the loop's thread: tells every connection that the server stops.
    void ShutdownAll();
    // Once the loop has stopped for good: ends the connections still there.
    void DeleteAll();

private:
    friend class LoopConnection;
    void Add(LoopConnection* c);
    void Remove(LoopConnection* c);
    void ArmSweep();
    void Sweep();

    boost::asio::io_context _io;
    boost::asio::steady_timer _sweep;
    std::chrono::steady_clock::duration _sweepEvery;
    LoopConnection* _head = nullptr;
    uint64_t _index, _loops;
    uint64_t _requests = 0;
};

}  // namespace server
