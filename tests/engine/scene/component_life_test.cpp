/*
 * Drives components through a scene and compares the exact order of their hooks with an expected
 * list. The components write to one shared log, which a test empties between steps so that a
 * comparison covers only what happened since. Objects are created in whichever scene is current,
 * so the fixture sets its own scene before a test builds anything. Much of what is checked is
 * timing: what runs at once, what waits for the end of the frame, and what happens when a hook
 * destroys objects while the scene is still walking over them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Object;
using engine::Scene;

// Outlives the single test, and resetting the scene in TearDown may still add entries, so SetUp
// clears it.
std::vector<std::string> g_log;

// Writes "<object>.<hook>" for every hook; optional actions run inside Update.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (OnUpdate) OnUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    // Called after the Update entry is written, so whatever it sets off shows up behind that
    // entry. When empty, Update only logs.
    std::function<void()> OnUpdate;

private:
    // The name is that of the owning object, so two recorders on one object write identical
    // entries.
    void Note(const char* hook) { g_log.push_back(Name() + "." + hook); }
};

// Overrides nothing that runs per frame.
class Quiet : public Component {};

// Swapping hands over the entries and leaves the log empty in one step. Calling it without using
// the result throws away the noise of the setup.
std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(g_log);
    return out;
}
using Log = std::vector<std::string>;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::SetCurrent(&_scene);
        g_log.clear();
    }
    // Reset comes first so that the objects go while their scene is still current. The pointer is
    // then cleared because _scene is destroyed along with the fixture.
    void TearDown() override {
        _scene.Reset();
        Scene::SetCurrent(nullptr);
    }
    Scene _scene{"Test"};
};

TEST_F(SceneTest, HooksRunInOrderAndStartOnlyOnce) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    // On an active object both hooks run inside AddComponent, while Start waits for the first
    // Tick.
    EXPECT_EQ(TakeLog(), (Log{"a.Awake", "a.OnEnable"}));
    _scene.Tick();
    EXPECT_EQ(TakeLog(), (Log{"a.Start", "a.Update", "a.LateUpdate"}));
    _scene.Tick();
    EXPECT_EQ(TakeLog(), (Log{"a.Update", "a.LateUpdate"}));

    // The Tick in between adds nothing while the object is inactive. Switching it back on brings
    // OnEnable, but neither Awake nor Start again.
    a->SetActive(false);
    _scene.Tick();
    a->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"a.OnDisable", "a.OnEnable"}));

    engine::Ref<GameObject> ref = a;
    Object::Destroy(a);
    EXPECT_TRUE(ref.IsAlive());  // until the end of the frame
    _scene.Tick();
    // Destroy only marks the object: it still gets a whole Update and LateUpdate, and is taken
    // down when that Tick ends.
    EXPECT_EQ(TakeLog(), (Log{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(_scene.RootCount(), 0);
}

TEST_F(SceneTest, InactiveParentsHoldBackAwakeUntilActivated) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent);
    GameObject* sleeper = GameObject::Create("s", parent);
    // Switched off in its own right, so activating the parent later does not wake it.
    sleeper->SetActive(false);
    child->AddComponent<Recorder>();
    sleeper->AddComponent<Recorder>();
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    _scene.Tick();
    EXPECT_TRUE(TakeLog().empty());

    parent->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"c.Awake", "c.OnEnable"}));
    EXPECT_FALSE(sleeper->ActiveInHierarchy());

    // Disabled before its first frame: no Start until enabled again.
    auto* late = child->AddComponent<Recorder>();
    late->SetEnabled(false);
    // Discards what adding and then disabling the second recorder has logged.
    TakeLog();
    _scene.Tick();
    EXPECT_EQ(TakeLog(), (Log{"c.Start", "c.Update", "c.LateUpdate"}));
    late->SetEnabled(true);
    _scene.Tick();
    // Both recorders write as c. The newly enabled one has its overdue Start first, then both get
    // Update, and only then both get LateUpdate: a phase is finished for all components before the
    // next begins.
    EXPECT_EQ(TakeLog(),
              (Log{"c.OnEnable", "c.Start", "c.Update", "c.Update", "c.LateUpdate", "c.LateUpdate"}));
}

TEST_F(SceneTest, DestroyAndCreateDuringUpdate) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    auto* ra = a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    c->AddComponent<Recorder>();
    _scene.Tick();
    TakeLog();

    // a: removes b at once, schedules c, spawns d, and removes itself at the end of the frame.
    ra->OnUpdate = [&] {
        Object::DestroyImmediate(b);
        Object::Destroy(c);
        GameObject::Create("d")->AddComponent<Recorder>();
        Object::Destroy(ra);
    };
    _scene.Tick();
    // b is gone before its turn and gets no Update, while c, only scheduled, still runs the full
    // frame. d wakes inside the call that creates it, but its Start and first Update wait for the
    // next Tick.
    EXPECT_EQ(TakeLog(), (Log{"a.Update", "b.OnDisable", "b.OnDestroy", "d.Awake", "d.OnEnable", "c.Update",
                              "a.LateUpdate", "c.LateUpdate", "c.OnDisable", "c.OnDestroy", "a.OnDisable",
                              "a.OnDestroy"}));       // deferred destroys in the order asked
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);  // the object stays, its component went
    _scene.Tick();
    EXPECT_EQ(TakeLog(), (Log{"d.Start", "d.Update", "d.LateUpdate"}));
    // Only the recorder on d is left, since a has lost its component and b and c are gone.
    EXPECT_EQ(_scene.RunningCount(), 1);
}

TEST_F(SceneTest, DestroyingAParentTakesChildrenAndInvalidatesRefs) {
    GameObject* root = GameObject::Create("r");
    GameObject* kid = GameObject::Create("k", root);
    auto* rec = kid->AddComponent<Recorder>();
    // A Ref finds out that its target has gone, turning false and giving null. The raw pointers
    // root, kid and rec offer no such check and must not be used after the destroy.
    engine::Ref<Recorder> ref = rec;
    engine::Ref<GameObject> kidRef = kid;
    TakeLog();
    Object::DestroyImmediate(root);
    EXPECT_EQ(TakeLog(), (Log{"k.OnDisable", "k.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    EXPECT_EQ(ref.Get(), nullptr);
    Object::Destroy(nullptr);  // ignored
}

// Destroys something from inside one of its own hooks.
class Saboteur : public Component {
public:
    // A target left null turns the matching hook into a destroy of nothing, so a test sets only
    // the ones it needs.
    Object* OnEnableTarget = nullptr;
    Object* OnDisableTarget = nullptr;
    Object* OnDestroyTarget = nullptr;
    void OnEnable() override { Object::DestroyImmediate(OnEnableTarget); }
    void OnDisable() override {
        // Logged before the destroy, so hooks set off by it would appear after this entry.
        g_log.push_back(Name() + ".OnDisable");
        Object::DestroyImmediate(OnDisableTarget);
    }
    void OnDestroy() override {
        g_log.push_back(Name() + ".OnDestroy");
        Object::DestroyImmediate(OnDestroyTarget);
    }
};

TEST_F(SceneTest, ActivationReachesEveryChildWhenAHookRemovesASibling) {
    GameObject* p = GameObject::Create("p");
    // The children must be built under an inactive parent. On an active object OnEnable would run
    // inside AddComponent, before OnEnableTarget could be set.
    p->SetActive(false);
    GameObject* first = GameObject::Create("first", p);
    GameObject* second = GameObject::Create("second", p);
    GameObject* third = GameObject::Create("third", p);
    second->AddComponent<Saboteur>()->OnEnableTarget = first;  // removes an earlier sibling
    third->AddComponent<Recorder>();
    TakeLog();
    // While p activates its children, second removes first. The list shrinks from three to two and
    // third moves from index 2 to 1, so a walk by plain index would step past it.
    p->SetActive(true);
    EXPECT_TRUE(third->ActiveInHierarchy());
    EXPECT_EQ(TakeLog(), (Log{"third.Awake", "third.OnEnable"}));
    EXPECT_EQ(p->ChildCount(), 2);
}

TEST_F(SceneTest, HooksThatDestroyTheirOwnSubtreeAgainAreHarmless) {
    GameObject* p = GameObject::Create("p");
    GameObject* a = GameObject::Create("a", p);
    GameObject* b = GameObject::Create("b", p);
    auto* sa = a->AddComponent<Saboteur>();
    auto* sb = b->AddComponent<Saboteur>();
    sa->OnDestroyTarget = a;
    sb->OnDisableTarget = p;
    sb->OnDestroyTarget = sb;
    engine::Ref<GameObject> ref = p;
    // Disabling b asks for p again while p is already being destroyed, and the OnDestroy hooks ask
    // for a and for the component itself. These nested requests must add nothing: each hook shows
    // once, and both OnDisable calls come before the first OnDestroy.
    Object::DestroyImmediate(p);
    EXPECT_EQ(TakeLog(), (Log{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(_scene.RootCount(), 0);
}

TEST_F(SceneTest, LoadSceneKeepsOnlyMarkedRoots) {
    GameObject* boot = GameObject::Create("Boot");
    boot->AddComponent<Recorder>();
    Object::DontDestroyOnLoad(boot);
    GameObject* level = GameObject::Create("Level");
    level->AddComponent<Recorder>();
    // Not marked itself; it survives the load because its root is.
    GameObject::Create("Child", boot);
    TakeLog();
    std::string loaded;
    Scene::SetSceneLoader([&](Scene& s, const std::string& name) {
        loaded = name;
        s.CreateObject("Fresh");
    });
    _scene.LoadScene("Star");
    // The loader is set for the class, not for this one scene, and refers to a local of this test,
    // so it has to be removed before the test returns.
    Scene::SetSceneLoader(nullptr);
    EXPECT_EQ(TakeLog(), (Log{"Level.OnDisable", "Level.OnDestroy"}));
    EXPECT_EQ(loaded, "Star");
    EXPECT_EQ(_scene.Name(), "Star");
    // Kept roots come first and the loader's objects follow, giving Boot at 0 and Fresh at 1.
    ASSERT_EQ(_scene.RootCount(), 2);
    EXPECT_EQ(_scene.GetRoot(0), boot);
    EXPECT_EQ(_scene.GetRoot(1)->Name(), "Fresh");
    EXPECT_NE(boot->FindChild("Child"), nullptr);

    // Asked for from inside a frame, the change waits for the frame's end.
    auto* rec = _scene.GetRoot(1)->AddComponent<Recorder>();
    rec->OnUpdate = [&] { _scene.LoadScene("Lobby"); };
    TakeLog();
    _scene.Tick();
    // The load is requested in Fresh.Update, yet both LateUpdate calls still run before Fresh is
    // taken down. Boot starts only here because the first load happened without a Tick.
    EXPECT_EQ(TakeLog(), (Log{"Boot.Start", "Fresh.Start", "Boot.Update", "Fresh.Update", "Boot.LateUpdate",
                              "Fresh.LateUpdate", "Fresh.OnDisable", "Fresh.OnDestroy"}));
    EXPECT_EQ(_scene.Name(), "Lobby");
    // No loader is set for this second load, so nothing new is created and only Boot remains.
    EXPECT_EQ(_scene.RootCount(), 1);
}

TEST_F(SceneTest, PauseReachesEnabledComponentsAndQuietOnesCostNoUpdate) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    a->AddComponent<Quiet>();
    GameObject* off = GameObject::Create("off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    _scene.Tick();
    TakeLog();
    _scene.BroadcastApplicationPause(true);
    _scene.BroadcastApplicationPause(false);
    // The recorder on the inactive object hears neither call.
    EXPECT_EQ(TakeLog(), (Log{"a.Pause", "a.Resume"}));
    EXPECT_EQ(_scene.RunningCount(), 2);
}

}  // namespace
