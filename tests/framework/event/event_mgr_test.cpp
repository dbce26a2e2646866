/*
 * Checks how the event bus delivers events and keeps its subscriptions: order, payload, changes
 * made during a send, duplicates, misuse and teardown. Listeners record their calls in a shared
 * log or a counter, and can run a callback in the middle of a send to change the bus from inside.
 * The fixture takes the EventMgr singleton before a test and destroys it afterwards, so
 * subscriptions don't leak from one test to the next. Error lines are read back from stderr.
 */
#include "framework/event/event_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/base/lum_log.h"

namespace {

using fw::EventArg;
using fw::EventHandler;
using fw::EventMgr;

struct CountArg : EventArg {
    int Value = 0;
};

// A subscriber that records its calls and can be told to act on the bus mid-send.
struct Listener {
    std::string Name;
    std::vector<std::string>* Log = nullptr;
    // Runs inside OnEvent after the call has been recorded, so the log shows the listener even
    // when the callback then changes the subscriptions.
    std::function<void()> During;
    int Seen = 0;

    explicit Listener(std::string name, std::vector<std::string>* log = nullptr)
        : Name(std::move(name)), Log(log) {}
    void OnEvent(const EventArg*) {
        ++Seen;
        if (Log) Log->push_back(Name);
        if (During) During();
    }
    // Two calls on the same Listener give handlers that compare equal, and that is how a removal
    // with a fresh Handler() finds the earlier subscription. The handler refers to this object,
    // which must therefore outlive its use on the bus.
    EventHandler Handler() { return EventHandler::Of<&Listener::OnEvent>(this); }
};

class EventMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = EventMgr::GetInstance();
        // The misuse tests read error lines, which the None threshold set in TearDown would hold
        // back.
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    }
    void TearDown() override {
        EventMgr::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
    }
    // Returns what act wrote to stderr, so an empty string means that nothing was logged.
    std::string Errors(const std::function<void()>& act) {
        testing::internal::CaptureStderr();
        act();
        return testing::internal::GetCapturedStderr();
    }
    EventMgr* bus = nullptr;
};

TEST_F(EventMgrTest, SendRunsHandlersInSubscriptionOrderWithThePayload) {
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log);
    int seenValue = 0;
    bus->AddEventHandler(18, a.Handler());
    bus->AddEventHandler(18, b.Handler());
    struct Reader {
        int* Out;
        // The cast is unchecked: this handler may be subscribed only to events that are sent with
        // a CountArg.
        void On(const EventArg* arg) { *Out = static_cast<const CountArg*>(arg)->Value; }
    } reader{&seenValue};
    bus->AddEventHandler(18, EventHandler::Of<&Reader::On>(&reader));
    CountArg arg;
    arg.Value = 7;
    // The payload can be a local because the handlers have run by the time SendEvent returns.
    bus->SendEvent(18, &arg);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
    EXPECT_EQ(7, seenValue);
}

TEST_F(EventMgrTest, ChangesDuringASendCountFromTheNextSend) {
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log), c("c", &log);
    bus->AddEventHandler(9, a.Handler());
    bus->AddEventHandler(9, b.Handler());
    // a removes b and adds c while the send is running.
    a.During = [&] {
        bus->RemoveEventHandler(9, b.Handler());
        bus->AddEventHandler(9, c.Handler());
        a.During = nullptr;
    };
    // The running send still reaches b, which a has just removed, and passes over the new c. The
    // next send sees the changed list: a, then c.
    bus->SendEvent(9);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
    log.clear();
    bus->SendEvent(9);
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), log);
}

TEST_F(EventMgrTest, DoubleSubscriptionRunsTwiceAndOneRemovalLeavesOne) {
    Listener a("a");
    bus->AddEventHandler(12, a.Handler());
    bus->AddEventHandler(12, a.Handler());
    bus->SendEvent(12);
    EXPECT_EQ(2, a.Seen);
    // Two subscriptions gave 2 calls; with one taken away, the next send adds a single call and
    // makes 3.
    bus->RemoveEventHandler(12, a.Handler());
    bus->SendEvent(12);
    EXPECT_EQ(3, a.Seen);
    // Another object's same method is a different handler.
    Listener other("o");
    bus->RemoveEventHandler(12, other.Handler());
    bus->SendEvent(12);
    EXPECT_EQ(4, a.Seen);
}

TEST_F(EventMgrTest, MisuseIsLoggedAndOtherwiseIgnored) {
    Listener a("a");
    EXPECT_EQ("", Errors([&] { bus->SendEvent(20); }));  // never subscribed: silent
    EXPECT_NE(std::string::npos,
              Errors([&] { bus->RemoveEventHandler(20, a.Handler()); }).find("event [20] was not found!"));

    // Adding and then removing leaves event 21 known but without handlers. That is logged on a
    // send, whereas event 20, which never had a subscriber, is silent.
    bus->AddEventHandler(21, a.Handler());
    bus->RemoveEventHandler(21, a.Handler());
    EXPECT_NE(std::string::npos,
              Errors([&] { bus->SendEvent(21); }).find("There is no handler registered for event [21]!"));
    EXPECT_NE(std::string::npos,
              Errors([&] { bus->RemoveEventHandler(21, a.Handler()); }).find("which was not found!"));
    EXPECT_EQ(0, a.Seen);
}

TEST_F(EventMgrTest, UninitializeDropsEverySubscription) {
    Listener a("a");
    bus->AddEventHandler(8, a.Handler());
    bus->Uninitialize();  // the same instance: a teardown that kept the table would show
    EXPECT_EQ("", Errors([&] { bus->SendEvent(8); }));
    EXPECT_EQ(0, a.Seen);
}

}  // namespace
