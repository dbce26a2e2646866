#include "framework/event/event_mgr.h"

#include <string>

#include "framework/base/lum_log.h"

namespace fw {

namespace {
// Every subscription has the same C++ type; the name stands in the messages.
constexpr const char* kHandlerTypeName = "EventHandler";
}  // namespace

bool EventMgr::Initialize() {
    m_eventTable.clear();
    return true;
}

void EventMgr::Uninitialize() { m_eventTable.clear(); }

void EventMgr::AddEventHandler(std::uint32_t id, EventHandler handler) {
    Entry& entry = m_eventTable[id];
    entry.Handlers.push_back(handler);
}

void EventMgr::RemoveEventHandler(std::uint32_t eventType, EventHandler handler) {
    auto it = m_eventTable.find(eventType);
    if (it == m_eventTable.end()) {
        LumLog::LogE("Failed to remove handler of type [ " + std::string(kHandlerTypeName) + "], event [" +
                     std::to_string(eventType) + "] was not found!");
        return;
    }
    std::vector<EventHandler>& list = it->second.Handlers;
    if (list.empty()) {
        LumLog::LogE("Failed to remove handler of type [" + std::string(kHandlerTypeName) +
                     "] which was not found!");
        return;
    }
    for (auto rit = list.rbegin(); rit != list.rend(); ++rit) {
        if (*rit == handler) {
            list.erase(std::next(rit).base());
            return;
        }
    }
}

void EventMgr::SendEvent(std::uint32_t eventType, const EventArg* arg) {
    auto it = m_eventTable.find(eventType);
    if (it == m_eventTable.end()) return;
    Entry& entry = it->second;
    if (entry.Handlers.empty()) {
        LumLog::LogE("There is no handler registered for event [" + std::to_string(eventType) + "]!");
        return;
    }
    // Map nodes stay put when other ids are added during the send, so the entry is safe.
    // A throwing handler ends the send; the depth must still come back down.
    struct DepthGuard {
        int& Depth;
        explicit DepthGuard(int& d) : Depth(d) { ++Depth; }
        ~DepthGuard() { --Depth; }
    };
    if (entry.Depth == 0) {
        entry.Sending.assign(entry.Handlers.begin(), entry.Handlers.end());
        DepthGuard guard(entry.Depth);
        for (std::size_t i = 0; i < entry.Sending.size(); ++i) entry.Sending[i](arg);
    } else {
        // A handler re-sending its own id: rare, so a private copy is fine.
        const std::vector<EventHandler> snapshot = entry.Handlers;
        DepthGuard guard(entry.Depth);
        for (const EventHandler& h : snapshot) h(arg);
    }
}

void EventMgr::SendEvent(std::uint32_t id) {
    static const EmptyEventArg kEmpty;
    SendEvent(id, &kEmpty);
}

}  // namespace fw
