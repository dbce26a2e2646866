#pragma once
// Payloads of the event bus. A handler receives a read-only view of the sender's record,
// so no handler can change what the next handler sees.

namespace fw {

class EventArg {
public:
    virtual ~EventArg() = default;
};

class EmptyEventArg : public EventArg {};

}  // namespace fw
