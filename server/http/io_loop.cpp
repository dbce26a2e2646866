#include "server/http/io_loop.h"

namespace server {

LoopConnection::LoopConnection(IoLoop& loop) : _loop(loop) { _loop.Add(this); }

LoopConnection::~LoopConnection() { _loop.Remove(this); }

// The loop's context is run by its one thread; workers only post answers to it.
IoLoop::IoLoop(std::chrono::steady_clock::duration sweepEvery, int index, int count)
    : _io(1),
      _sweep(_io),
      _sweepEvery(sweepEvery),
      _index(static_cast<uint64_t>(index)),
      _loops(static_cast<uint64_t>(count)) {}

IoLoop::~IoLoop() { DeleteAll(); }

void IoLoop::Run() {
    ArmSweep();
    _io.run();
}

void IoLoop::ShutdownAll() {
    for (LoopConnection* c = _head; c;) {
        LoopConnection* next = c->_next;  // a connection may end while it is told
        c->Shutdown();
        c = next;
    }
}

void IoLoop::DeleteAll() {
    while (_head) delete _head;
}

void IoLoop::Add(LoopConnection* c) {
    c->_next = _head;
    if (_head) _head->_prev = c;
    _head = c;
}

void IoLoop::Remove(LoopConnection* c) {
    if (c->_prev) c->_prev->_next = c->_next;
    if (c->_next) c->_next->_prev = c->_prev;
    if (_head == c) _head = c->_next;
    c->_prev = c->_next = nullptr;
}

void IoLoop::ArmSweep() {
    _sweep.expires_after(_sweepEvery);
    _sweep.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
        Sweep();
        ArmSweep();
    });
}

void IoLoop::Sweep() {
    const auto now = LoopConnection::Clock::now();
    for (LoopConnection* c = _head; c;) {
        LoopConnection* next = c->_next;
        if (c->_deadline <= now) {
            c->_deadline = LoopConnection::kNoDeadline;
            c->Expire();
        }
        c = next;
    }
}

}  // namespace server
