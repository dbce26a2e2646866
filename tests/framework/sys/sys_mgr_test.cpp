/*
 * Follows a set of systems through creation, one state change and teardown, using a single log to
 * prove the order. Systems are created by type, hear state changes in creation order and are torn
 * down in reverse. The system manager is destroyed before the state machine, and a further state
 * change then shows that no system is still listening.
 */
#include "framework/sys/sys_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/state/state_mgr.h"

namespace {

using Log = std::vector<std::string>;
// Global because the systems are created by type with no arguments, which leaves no way to hand
// them a log.
Log g_log;

// Each N gives a type of its own, and GetSys searches by type.
template <int N>
class NumberedSys : public fw::SysBase {
public:
    void OnStateChanged(const std::string& s, const std::string& c, const std::any&) override {
        g_log.push_back(std::to_string(N) + " " + s + ">" + c);
    }

protected:
    void OnInitializeSys() override {
        // Not findable yet while it initialises.
        findableDuringInit = fw::SysMgr::GetInstance()->GetSys<NumberedSys<N>>() != nullptr;
        g_log.push_back("init " + std::to_string(N));
    }
    void OnUninitializeSys() override {
        // The suffix shows that the state machine still exists while the system is torn down.
        g_log.push_back("uninit " + std::to_string(N) + (fw::StateMgr::IsValidate() ? " states" : ""));
    }

public:
    // Starts as true, so a false shows that OnInitializeSys ran and its lookup found nothing.
    bool findableDuringInit = true;
};

// Asking for this type must not return its base, NumberedSys<1>, which does exist in the test.
class DerivedSys : public NumberedSys<1> {};

class MiniState : public fw::IState {
public:
    explicit MiniState(std::string n) : _n(std::move(n)) {}
    void InitializeState() override {}
    void UninitializeState() override {}
    std::string Name() const override { return _n; }
    void OnStateEnter(const std::any&) override {}
    void OnStateLeave() override {}
    void OnStateChanged(const std::string&, const std::string&, const std::any&) override {}

private:
    std::string _n;
};

TEST(SysMgrTest, CreatesInOrderHearsStateChangesAndTearsDownInReverse) {
    g_log.clear();
    fw::SysMgr* sys = fw::SysMgr::GetInstance();
    auto* first = sys->Create<NumberedSys<1>>();
    sys->Create<NumberedSys<2>>();
    sys->Create<NumberedSys<3>>();
    auto* second1 = sys->Create<NumberedSys<1>>();
    EXPECT_FALSE(first->findableDuringInit);
    // The lookup made by the second NumberedSys<1> found the first one, which was already in
    // place.
    EXPECT_TRUE(second1->findableDuringInit);

    EXPECT_EQ(first, sys->GetSys<NumberedSys<1>>());  // the first of two
    EXPECT_EQ(nullptr, sys->GetSys<DerivedSys>());    // never created

    fw::StateMgr::GetInstance()->RegisteState(std::make_unique<MiniState>("StateLobby"));
    fw::StateMgr::GetInstance()->ChangeState("StateLobby");

    fw::SysMgr::DestroyInstance();
    EXPECT_EQ(
        (Log{"init 1", "init 2", "init 3", "init 1", "1 >StateLobby", "2 >StateLobby", "3 >StateLobby",
             "1 >StateLobby", "uninit 1 states", "uninit 3 states", "uninit 2 states", "uninit 1 states"}),
        g_log);

    // Gone from the state machine's callbacks: a later change reaches nobody.
    g_log.clear();
    fw::StateMgr::GetInstance()->RegisteState(std::make_unique<MiniState>("StateStar"));
    fw::StateMgr::GetInstance()->ChangeState("StateStar");
    EXPECT_TRUE(g_log.empty());
    fw::StateMgr::DestroyInstance();
}

}  // namespace
