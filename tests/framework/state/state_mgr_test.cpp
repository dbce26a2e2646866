/*
 * Checks the order in which a state change is announced, what happens when a change starts inside
 * another, and which requests are refused. Three recording states and two recording callbacks
 * write into one shared log, so a single comparison covers both the events and their order across
 * all of them. Refusals are checked through the error text on stderr. The fixture builds a new
 * manager for each test and destroys it afterwards.
 */
#include "framework/state/state_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/lum_log.h"

namespace {

using fw::StateMgr;
using Log = std::vector<std::string>;

// Tests pass an int or nothing; any other type would make any_cast throw.
std::string ArgText(const std::any& a) { return a.has_value() ? std::to_string(std::any_cast<int>(a)) : "-"; }

class RecState : public fw::IState {
public:
    RecState(std::string name, Log* log) : _name(std::move(name)), _log(log) {}
    void InitializeState() override { _log->push_back(_name + ".init"); }
    void UninitializeState() override { _log->push_back(_name + ".uninit"); }
    std::string Name() const override { return _name; }
    void OnStateEnter(const std::any& a) override {
        _log->push_back(_name + ".enter " + ArgText(a));
        // Comes after the log entry, so that a change made from here is logged behind this state's
        // own enter.
        if (OnEnter) OnEnter();
    }
    void OnStateLeave() override { _log->push_back(_name + ".leave"); }
    void OnStateChanged(const std::string& s, const std::string& c, const std::any& a) override {
        _log->push_back(_name + ".changed " + s + ">" + c + " " + ArgText(a));
    }
    std::function<void()> OnEnter;

private:
    std::string _name;
    Log* _log;
};

class RecCallback : public fw::IStateCallback {
public:
    RecCallback(std::string name, Log* log) : _name(std::move(name)), _log(log) {}
    void OnStateChanged(const std::string& s, const std::string& c, const std::any& a) override {
        _log->push_back(_name + " " + s + ">" + c + " " + ArgText(a));
    }

private:
    std::string _name;
    Log* _log;
};

class StateMgrTest : public ::testing::Test {
protected:
    // Registers A, B and C in that order and then both callbacks; the final clear drops the init
    // entries, so a test sees only its own events. Error output is on because the refusal test
    // reads it.
    void SetUp() override {
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        states = StateMgr::GetInstance();
        for (const char* n : {"A", "B", "C"}) {
            auto s = std::make_unique<RecState>(n, &log);
            // Taken before the move: the manager owns the states, and rec keeps plain pointers
            // that hold only until the manager is destroyed.
            rec.push_back(s.get());
            states->RegisteState(std::move(s));
        }
        states->AddCallback(&cb1);
        states->AddCallback(&cb2);
        log.clear();
    }
    void TearDown() override {
        // Has to happen while log still exists, since the states write their uninit entries to it.
        StateMgr::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
    }
    std::string Errors(const std::function<void()>& act) {
        testing::internal::CaptureStderr();
        act();
        return testing::internal::GetCapturedStderr();
    }

    Log log;
    StateMgr* states = nullptr;
    std::vector<RecState*> rec;
    RecCallback cb1{"cb1", &log}, cb2{"cb2", &log};
};

// The peers are the states neither left nor entered: for A to B that is C alone. They are told in
// registration order, before the callbacks. With no state to leave, the old name is empty, which
// logs as ">A".
TEST_F(StateMgrTest, ChangeNotifiesLeaveEnterPeersThenCallbacks) {
    states->ChangeState("A", 5);
    EXPECT_EQ((Log{"A.enter 5", "B.changed >A 5", "C.changed >A 5", "cb1 >A 5", "cb2 >A 5"}), log);
    log.clear();
    states->ChangeState("B");
    EXPECT_EQ((Log{"A.leave", "B.enter -", "C.changed A>B -", "cb1 A>B -", "cb2 A>B -"}), log);
    EXPECT_EQ("B", states->CurrentState());
}

// B's enter asks for C while the change from A to B is still under way. The outer change then goes
// on announcing A>B, so the last notice a callback gets names B although C is already current; a
// listener that needs the present state has to ask CurrentState.
TEST_F(StateMgrTest, NestedChangeRunsAtOnceAndTheOuterChangeFinishesWithItsOwnNames) {
    rec[1]->OnEnter = [&] {
        rec[1]->OnEnter = nullptr;
        states->ChangeState("C");
    };
    states->ChangeState("A");
    log.clear();
    states->ChangeState("B");
    EXPECT_EQ((Log{"A.leave", "B.enter -",
                   // the nested change, complete, inside B's enter
                   "B.leave", "C.enter -", "A.changed B>C -", "cb1 B>C -", "cb2 B>C -",
                   // then the rest of the outer one
                   "C.changed A>B -", "cb1 A>B -", "cb2 A>B -"}),
              log);
    EXPECT_EQ("C", states->CurrentState());
}

TEST_F(StateMgrTest, RefusedChangesAndRegistrations) {
    states->ChangeState("A");
    log.clear();
    EXPECT_NE(std::string::npos,
              Errors([&] { states->ChangeState("A"); }).find("StateService.ChangeState : already existed"));
    EXPECT_NE(std::string::npos,
              Errors([&] { states->ChangeState(""); }).find("StateService.ChangeState : invalid parameter"));
    // Neither refusal made A leave, so both checks come before the old state is touched.
    EXPECT_TRUE(log.empty());

    // An unknown name leaves the old state and enters nothing.
    EXPECT_NE(std::string::npos, Errors([&] {
                                     states->ChangeState("Nowhere");
                                 }).find("StateService.ChangeState : not registed"));
    EXPECT_EQ((Log{"A.leave"}), log);
    // A had already left when the lookup failed, so no state is current until the next change
    // succeeds.
    EXPECT_EQ("", states->CurrentState());

    // A second state of a known name is refused before its InitializeState.
    log.clear();
    EXPECT_NE(std::string::npos, Errors([&] {
                                     states->RegisteState(std::make_unique<RecState>("B", &log));
                                 }).find("StateService:Already Registed:B"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rec[1], states->GetState("B"));

    EXPECT_NE(std::string::npos, Errors([&] {
                                     states->AddCallback(&cb1);
                                 }).find("duplicate add call back - (anonymous namespace)::RecCallback"));
    states->RemoveCallback(&cb1);
    states->ChangeState("B");
    // The old name is empty because the failed change to Nowhere left no current state.
    EXPECT_EQ("cb2 >B -", log.back());
}

// A is current when the manager goes, yet it logs uninit without a leave, so a state cannot count
// on OnStateLeave for its final cleanup.
TEST_F(StateMgrTest, UninitializeTellsEveryStateWithoutLeaving) {
    states->ChangeState("A");
    log.clear();
    StateMgr::DestroyInstance();
    EXPECT_EQ((Log{"A.uninit", "B.uninit", "C.uninit"}), log);
}

}  // namespace
