#pragma once
// Synchronous publish/subscribe keyed by event id. Every handler subscribed to an id runs,
// in subscription order, before SendEvent returns.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/base/singleton.h"
#include "framework/event/event_arg.h"

namespace fw {

// A subscription: a target object and one of its methods (or a free function). Two
// handlers are equal when both the target and the method are the same, which is what
// removal compares. Holding no std::function keeps subscribing and sending allocation-free.
class EventHandler {
public:
    using Thunk = void (*)(void* target, const EventArg* arg);

    EventHandler() = default;
    EventHandler(void* target, Thunk thunk) : _target(target), _thunk(thunk) {}

    // EventHandler::Of<&LobbyWnd::OnBagChanged>(this)
    template <auto Method, class T>
    static EventHandler Of(T* target) {
        return EventHandler(static_cast<void*>(target),
                            [](void* t, const EventArg* arg) { (static_cast<T*>(t)->*Method)(arg); });
    }
    // A free function: void F(const EventArg*).
    static EventHandler Of(void (*fn)(const EventArg*)) {
        return EventHandler(reinterpret_cast<void*>(fn), [](void* t, const EventArg* arg) {
            reinterpret_cast<void (*)(const EventArg*)>(t)(arg);
        });
    }

    void operator()(const EventArg* arg) const {
        if (_thunk != nullptr) _thunk(_target, arg);
    }
    explicit operator bool() const { return _thunk != nullptr; }
    bool operator==(const EventHandler& other) const = default;

private:
    void* _target = nullptr;
    Thunk _thunk = nullptr;
};

class EventMgr : public Singleton<EventMgr> {
public:
    bool Initialize() override;
    void Uninitialize() override;

    void AddEventHandler(std::uint32_t id, EventHandler handler);
    // Removes the last equal subscription.
    void RemoveEventHandler(std::uint32_t eventType, EventHandler handler);
    void SendEvent(std::uint32_t eventType, const EventArg* arg);
    // Sends an EmptyEventArg.
    void SendEvent(std::uint32_t id);

private:
    struct Entry {
        std::vector<EventHandler> Handlers;
        // The outermost send works on this copy, reused from send to send, so handlers
        // added or removed meanwhile only count from the next send.
        std::vector<EventHandler> Sending;
        int Depth = 0;
    };
    // An id keeps its entry once subscribed, even when its list is emptied again.
    std::unordered_map<std::uint32_t, Entry> m_eventTable;
};

}  // namespace fw
