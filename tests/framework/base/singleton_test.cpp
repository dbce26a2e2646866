/*
 * Checks the life cycle of plain singletons and of those hosted as components on a shared scene
 * object, together with the manager that registers both kinds. The first GetInstance creates an
 * object, runs Initialize and registers it; DestroyInstance or the manager's Clear runs
 * Uninitialize and makes the type creatable again. The probe classes append to one event list in
 * these callbacks, so the tests can compare which ones ran and in what order.
 */
#include "framework/base/singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests empty this list midway when only the events of the following step matter.
std::vector<std::string> g_events;

// Each N is a separate type, so it has its own instance and its own static fields, and one test
// can use several independent singletons.
template <int N>
class Probe : public fw::Singleton<Probe<N>> {
public:
    // The switch is static because it must be set before an instance exists.
    inline static bool Refuse = false;
    // The recorded states outlive the instance, and -1 means that the callback has not run yet.
    inline static int StateSeenInInitialize = -1;
    inline static int StateSeenInUninitialize = -1;

    bool Initialize() override {
        // The base class depends on the template parameter, so the inherited member is found only
        // through this->.
        StateSeenInInitialize = this->SingletonState;
        g_events.push_back("init" + std::to_string(N));
        return !Refuse;
    }
    void Uninitialize() override {
        StateSeenInUninitialize = this->SingletonState;
        g_events.push_back("uninit" + std::to_string(N));
    }
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clear comes before the event list is emptied because it may run Uninitialize on
        // leftovers, which appends to that list.
        fw::SingletonManager::Clear();
        g_events.clear();
        Probe<1>::Refuse = false;
    }
    void TearDown() override { fw::SingletonManager::Clear(); }
};

TEST_F(SingletonTest, FirstAccessCreatesOnceAndRegisters) {
    EXPECT_FALSE(Probe<1>::IsValidate());
    EXPECT_FALSE(Probe<1>::IsValidate());  // asking never creates
    EXPECT_TRUE(g_events.empty());

    Probe<1>* first = Probe<1>::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Probe<1>::Instance(), first);
    // The state is 1 while Initialize runs, 2 once the instance is ready and 3 during
    // Uninitialize, as checked in a later test.
    EXPECT_EQ(Probe<1>::StateSeenInInitialize, 1);
    EXPECT_EQ(first->SingletonState, 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init1"}));
    ASSERT_EQ(fw::SingletonManager::Singletons().size(), 1u);
    EXPECT_EQ(fw::SingletonManager::Singletons()[0], first);
}

TEST_F(SingletonTest, RefusedCreationYieldsNothingAndRetriesNextTime) {
    Probe<1>::Refuse = true;
    EXPECT_EQ(Probe<1>::GetInstance(), nullptr);
    EXPECT_FALSE(Probe<1>::IsValidate());
    EXPECT_TRUE(fw::SingletonManager::Singletons().empty());

    Probe<1>::Refuse = false;
    EXPECT_NE(Probe<1>::GetInstance(), nullptr);
    // Initialize ran both times, on the refused attempt and on the retry, and the refusal caused
    // no Uninitialize.
    EXPECT_EQ(g_events, (std::vector<std::string>{"init1", "init1"}));
}

TEST_F(SingletonTest, DestroyTwiceTearsDownOnceAndAllowsAFreshInstance) {
    Probe<1>::GetInstance();
    Probe<1>::DestroyInstance();
    // The second call finds no instance and has no effect; one "uninit1" in the list below
    // confirms it.
    Probe<1>::DestroyInstance();
    EXPECT_EQ(Probe<1>::StateSeenInUninitialize, 3);
    EXPECT_FALSE(Probe<1>::IsValidate());
    EXPECT_TRUE(fw::SingletonManager::Singletons().empty());

    fw::SingletonManager::Clear();  // the destroyed one is not torn down again
    EXPECT_EQ(g_events, (std::vector<std::string>{"init1", "uninit1"}));

    EXPECT_NE(Probe<1>::GetInstance(), nullptr);
    EXPECT_EQ(g_events.back(), "init1");
}

TEST_F(SingletonTest, ClearTearsDownInReverseCreationOrderSkippingDestroyed) {
    // The creation order 2, 1, 3, 4 differs from the numeric order on purpose, so the result 4, 1,
    // 2 can only come from walking it backwards without the destroyed 3.
    Probe<2>::GetInstance();
    Probe<1>::GetInstance();
    Probe<3>::GetInstance();
    Probe<4>::GetInstance();
    Probe<3>::DestroyInstance();
    g_events.clear();

    fw::SingletonManager::Clear();
    EXPECT_EQ(g_events, (std::vector<std::string>{"uninit4", "uninit1", "uninit2"}));
    EXPECT_FALSE(Probe<1>::IsValidate());
    EXPECT_FALSE(Probe<2>::IsValidate());
    EXPECT_FALSE(Probe<4>::IsValidate());
    EXPECT_TRUE(fw::SingletonManager::Singletons().empty());
}

TEST_F(SingletonTest, AddingAnInstanceTwiceIsRefused) {
    Probe<1>* probe = Probe<1>::GetInstance();
    // GetInstance has already registered the probe, so adding it by hand is a duplicate and must
    // not start a second Initialize.
    EXPECT_FALSE(fw::SingletonManager::Add(probe));
    EXPECT_FALSE(fw::SingletonManager::Add(static_cast<fw::SingletonBase*>(nullptr)));
    EXPECT_EQ(fw::SingletonManager::Singletons().size(), 1u);
    EXPECT_EQ(g_events.size(), 1u);
}

// A manager whose teardown destroys another one, and one that destroys itself.
class Chained : public fw::Singleton<Chained> {
public:
    bool Initialize() override { return true; }
    void Uninitialize() override {
        g_events.push_back("uninitChained");
        Probe<5>::DestroyInstance();
        // The instance is already being torn down at this point, so this nested call must return
        // without running Uninitialize again.
        Chained::DestroyInstance();
    }
};

TEST_F(SingletonTest, TeardownThatDestroysOthersOrItselfRunsEachOnce) {
    // Creating the probe first makes Clear reach Chained first. The probe is then destroyed from
    // inside that teardown, and Clear must not tear it down a second time.
    Probe<5>::GetInstance();
    Chained::GetInstance();
    g_events.clear();
    fw::SingletonManager::Clear();
    EXPECT_EQ(g_events, (std::vector<std::string>{"uninitChained", "uninit5"}));
    EXPECT_FALSE(Chained::IsValidate());
    EXPECT_FALSE(Probe<5>::IsValidate());
}

// The hosted counterpart of the probe above: its instance is a component, so destroying the host
// object ends it too.
template <int N>
class HostedProbe : public fw::MonoSingleton<HostedProbe<N>> {
public:
    inline static bool Refuse = false;

    bool Initialize() override {
        g_events.push_back("init-hosted" + std::to_string(N));
        return !Refuse;
    }
    void Uninitialize() override { g_events.push_back("uninit-hosted" + std::to_string(N)); }
};

TEST_F(SingletonTest, HostedSingletonsShareOneKeptHostObject) {
    auto* a = HostedProbe<1>::GetInstance();
    auto* b = HostedProbe<2>::GetInstance();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    engine::GameObject* host = fw::SingletonManager::MonoSingletonGo();
    EXPECT_EQ(a->GetGameObject(), host);
    EXPECT_EQ(b->GetGameObject(), host);
    EXPECT_EQ(host->Name(), "MonoSingleton");
    EXPECT_TRUE(host->KeptAcrossScenes());
    EXPECT_EQ(fw::SingletonManager::MonoSingletons().size(), 2u);

    // The refusal flag is static and no fixture resets it, so it is turned off again right after
    // use.
    HostedProbe<3>::Refuse = true;
    EXPECT_EQ(HostedProbe<3>::GetInstance(), nullptr);
    HostedProbe<3>::Refuse = false;
    EXPECT_EQ(host->GetComponent<HostedProbe<3>>(), nullptr);  // the refused component is gone

    HostedProbe<1>::DestroyInstance();
    EXPECT_FALSE(HostedProbe<1>::IsValidate());
    EXPECT_EQ(host->GetComponent<HostedProbe<1>>(), nullptr);

    // The plain singleton is created last but torn down first, just as reverse creation order
    // would have it; the hosted ones follow as a group.
    Probe<1>::GetInstance();
    // The host is destroyed by Clear, so a raw pointer could not be asked afterwards; the Ref can
    // still tell that its object is gone.
    engine::Ref<engine::GameObject> hostRef(host);
    g_events.clear();
    fw::SingletonManager::Clear();  // plain ones first, then hosted ones, then the host
    EXPECT_EQ(g_events, (std::vector<std::string>{"uninit1", "uninit-hosted2"}));
    EXPECT_FALSE(hostRef.IsAlive());
    EXPECT_FALSE(HostedProbe<2>::IsValidate());
}

TEST_F(SingletonTest, HostedSingletonWhoseHostWasDestroyedIsNoLongerValid) {
    HostedProbe<4>::GetInstance();
    // Immediate destruction runs the component's teardown inside this call, so the checks below
    // see the instance unregistered and uninitialized without going through DestroyInstance.
    engine::Object::DestroyImmediate(fw::SingletonManager::MonoSingletonGo());
    EXPECT_FALSE(HostedProbe<4>::IsValidate());
    EXPECT_TRUE(fw::SingletonManager::MonoSingletons().empty());
    EXPECT_EQ(g_events.back(), "uninit-hosted4");

    g_events.clear();
    auto* fresh = HostedProbe<4>::GetInstance();  // a new host, a fresh instance
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetGameObject(), fw::SingletonManager::MonoSingletonGo());
    EXPECT_EQ(g_events, (std::vector<std::string>{"init-hosted4"}));
}

}  // namespace
