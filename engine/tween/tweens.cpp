/*
 * Owns every tween, hands them out and drives them each frame. The factory methods take a tween
 * from the pool, fill in its end values, channel mask and accessors, and return a handle. Update
 * advances the active list through TweenOps::Goto, then releases what has ended and admits tweens
 * created during the pass. All state sits in one shared State without locking, so calls belong on
 * a single thread.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/clock.h"
#include "engine/scene/component.h"
#include "engine/tween/tween_ops.h"

namespace engine {

namespace {

// Steps the facility from the scene's Update pass; kept across scene changes.
class TweenRunner : public Component {
public:
    void Update() override { Tweens::Update(); }
};

// All owns the objects, while Free, Active and Pending hold plain pointers into it. Because All
// stores unique_ptrs, a tween keeps its address when the vector grows.
struct State {
    TweenSettings Settings;
    std::vector<std::unique_ptr<Tween>> All;
    std::vector<Tween*> Free;
    std::vector<Tween*> Active;
    std::vector<Tween*> Pending;
    bool Updating = false;
    Ref<GameObject> Runner;
};

State& S() {
    // Built on first use, so it is ready even when another static object starts a tween early.
    static State state;
    return state;
}

constexpr float kForever = 1e30f;

}  // namespace

// ---- the pool ------------------------------------------------------------------------------

void TweenOps::Release(Tween* t) {
    State& s = S();
    // Children go first because Reset empties the item list. The generation check skips a child
    // that has already been reset.
    for (auto& item : t->_items) {
        if (item.Child->_generation == item.Generation) Release(item.Child);
    }
    // Resetting before the tween enters Free makes old handles stale and means New receives a
    // tween with default values.
    t->Reset();
    if (s.Settings.Recycle) {
        s.Free.push_back(t);
    } else {
        auto it = std::find_if(s.All.begin(), s.All.end(), [t](const auto& p) { return p.get() == t; });
        if (it != s.All.end()) s.All.erase(it);
    }
}

void TweenOps::EnsureRunner() {
    State& s = S();
    // With AutoUpdate off, no runner is made and Tweens::Update has to be called from elsewhere.
    // If the runner object was destroyed, the next new tween creates another.
    if (!s.Settings.AutoUpdate || s.Runner.IsAlive()) return;
    GameObject* go = GameObject::Create("TweenRunner");
    go->AddComponent<TweenRunner>();
    Object::DontDestroyOnLoad(go);
    s.Runner = go;
}

Tween* TweenOps::New(TweenKind kind, float duration) {
    State& s = S();
    Tween* t;
    if (!s.Free.empty()) {
        t = s.Free.back();
        s.Free.pop_back();
    } else {
        s.All.push_back(std::make_unique<Tween>());
        t = s.All.back().get();
    }
    t->_kind = kind;
    t->_duration = std::max(0.0f, duration);
    // During a pass new tweens wait in Pending, so one created by a callback is not stepped in the
    // pass that created it. Nothing is applied here in either case, which leaves the caller time
    // to chain settings on the handle.
    if (s.Updating) {
        t->_pending = true;
        s.Pending.push_back(t);
    } else {
        s.Active.push_back(t);
    }
    EnsureRunner();
    return t;
}

Tween* TweenOps::NewOn(TweenKind kind, GameObject* go, float duration, uint8_t mask) {
    Tween* t = New(kind, duration);
    t->_target = go;
    t->_hasTarget = true;
    t->_mask = mask;
    return t;
}

// ---- facility ------------------------------------------------------------------------------

void Tweens::Init(const TweenSettings& settings) { S().Settings = settings; }
const TweenSettings& Tweens::Settings() { return S().Settings; }

// Ties the handle to the tween's present use by copying its generation.
TweenHandle Tweens::Wrap(Tween* t) { return t ? TweenHandle(t, t->_generation) : TweenHandle(); }

TweenHandle Tweens::Transform3(int kind, GameObject* go, Vector3 to, float duration, uint8_t mask) {
    // A null object gives an empty handle, on which chained calls do nothing.
    if (!go) return {};
    Tween* t = TweenOps::NewOn(static_cast<TweenKind>(kind), go, duration, mask);
    t->_to[0] = to.x;
    t->_to[1] = to.y;
    t->_to[2] = to.z;
    return Wrap(t);
}

TweenHandle Tweens::Move(GameObject* go, Vector3 to, float d) {
    return Transform3(int(TweenKind::Move), go, to, d, 0x07);
}
TweenHandle Tweens::MoveX(GameObject* go, float to, float d) {
    // The zeros are fillers: mask 0x01 lets only x through, 0x02 only y and 0x04 only z. The other
    // axes are read back and rewritten on each step, so separate MoveX and MoveY tweens can run on
    // one object.
    return Transform3(int(TweenKind::Move), go, {to, 0, 0}, d, 0x01);
}
TweenHandle Tweens::MoveY(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::Move), go, {0, to, 0}, d, 0x02);
}
TweenHandle Tweens::MoveZ(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::Move), go, {0, 0, to}, d, 0x04);
}
TweenHandle Tweens::LocalMove(GameObject* go, Vector3 to, float d) {
    return Transform3(int(TweenKind::LocalMove), go, to, d, 0x07);
}
TweenHandle Tweens::LocalMoveX(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::LocalMove), go, {to, 0, 0}, d, 0x01);
}
TweenHandle Tweens::LocalMoveY(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::LocalMove), go, {0, to, 0}, d, 0x02);
}
TweenHandle Tweens::LocalMoveZ(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::LocalMove), go, {0, 0, to}, d, 0x04);
}
TweenHandle Tweens::Scale(GameObject* go, Vector3 to, float d) {
    return Transform3(int(TweenKind::Scale), go, to, d, 0x07);
}
TweenHandle Tweens::Scale(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::Scale), go, {to, to, to}, d, 0x07);
}
TweenHandle Tweens::ScaleX(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::Scale), go, {to, 0, 0}, d, 0x01);
}
TweenHandle Tweens::ScaleY(GameObject* go, float to, float d) {
    return Transform3(int(TweenKind::Scale), go, {0, to, 0}, d, 0x02);
}
TweenHandle Tweens::LocalRotate(GameObject* go, Vector3 e, float d) {
    return Transform3(int(TweenKind::Rotate), go, e, d, 0x07);
}

TweenHandle Tweens::Path(GameObject* go, const std::vector<Vector3>& waypoints, float duration,
                         int resolution, bool local) {
    if (!go) return {};
    Tween* t = TweenOps::NewOn(TweenKind::Path, go, duration, 0x07);
    // Room for the start point too: the curve is built when the tween starts, mid-frame.
    t->_waypoints.reserve(waypoints.size() + 1);
    t->_waypoints.assign(waypoints.begin(), waypoints.end());
    // Clamped before Reserve uses it. Three waypoints at resolution 10 need room for 4 points and
    // 31 samples.
    t->_resolution = std::max(1, resolution);
    t->_path.Reserve(waypoints.size() + 1, t->_resolution);
    t->_pathLocal = local;
    return Wrap(t);
}

TweenHandle Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    Tween* t = TweenOps::New(TweenKind::Value, duration);
    t->_mask = 0x01;
    // An empty function must not be wrapped: the wrapper would look set, pass the checks for a
    // missing getter, and then throw when called.
    if (get) t->_get = [get = std::move(get)](float* v) { v[0] = get(); };
    if (set) t->_set = [set = std::move(set)](const float* v) { set(v[0]); };
    t->_to[0] = to;
    return Wrap(t);
}

TweenHandle Tweens::Value(float from, float to, float duration, std::function<void(float)> set) {
    TweenHandle h = To(nullptr, std::move(set), to, duration);
    // Marks the start as given, so Start does not try to read a current value from the getter that
    // is absent here.
    h.From(from);
    return h;
}

TweenHandle Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                       float duration) {
    Tween* t = TweenOps::New(TweenKind::Value, duration);
    t->_mask = 0x07;
    if (get)
        t->_get = [get = std::move(get)](float* v) {
            Vector3 c = get();
            v[0] = c.x, v[1] = c.y, v[2] = c.z, v[3] = 0.0f;
        };
    if (set) t->_set = [set = std::move(set)](const float* v) { set({v[0], v[1], v[2]}); };
    t->_to[0] = to.x, t->_to[1] = to.y, t->_to[2] = to.z;
    return Wrap(t);
}

void TweenOps::ColorAccessors(Tween* t, std::function<Color()> get, std::function<void(Color)> set) {
    if (get)
        t->_get = [get = std::move(get)](float* v) {
            Color c = get();
            // Alpha goes into the fourth channel, which is why Fade uses mask 0x08 and stores its
            // end value at index 3.
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
        };
    if (set) t->_set = [set = std::move(set)](const float* v) { set({v[0], v[1], v[2], v[3]}); };
}

TweenHandle Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
    Tween* t = TweenOps::New(TweenKind::Value, duration);
    t->_mask = 0x0F;
    t->_to[0] = to.r, t->_to[1] = to.g, t->_to[2] = to.b, t->_to[3] = to.a;
    TweenOps::ColorAccessors(t, std::move(get), std::move(set));
    return Wrap(t);
}

TweenHandle Tweens::Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha,
                         float duration) {
    Tween* t = TweenOps::New(TweenKind::Value, duration);
    // Only alpha moves. With a getter, the colour is read again on each step, so red, green and
    // blue changes made elsewhere during the fade are kept.
    t->_mask = 0x08;
    t->_to[3] = alpha;
    TweenOps::ColorAccessors(t, std::move(get), std::move(set));
    return Wrap(t);
}

TweenHandle Tweens::SetTarget(TweenHandle tween, GameObject* go) {
    if (Tween* t = tween.Live()) {
        // Ties a tween to an object's lifetime and lets Kill find it by that object. Passing null
        // removes the tie.
        t->_target = go;
        t->_hasTarget = go != nullptr;
    }
    return tween;
}

TweenHandle Tweens::Sequence() { return Wrap(TweenOps::New(TweenKind::Sequence, 0.0f)); }

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> callback) {
    // With no duration the tween ends on the first step that reaches the delay, and the callback
    // is its completion.
    Tween* t = TweenOps::New(TweenKind::Interval, 0.0f);
    t->_delay = std::max(0.0f, delay);
    t->_onComplete = std::move(callback);
    return Wrap(t);
}

int Tweens::Kill(GameObject* go, bool complete) {
    if (!go) return 0;
    int n = 0;
    State& s = S();
    auto killIn = [&](std::vector<Tween*>& list) {
        // Index loop: a completion callback may add tweens.
        for (size_t i = 0; i < list.size(); ++i) {
            Tween* t = list[i];
            // Children of a sequence are skipped, since only the sequence steps them; a sequence
            // is matched by its own target.
            if (t->_killed || t->_finished || t->_parent || !t->_hasTarget || t->_target.Get() != go)
                continue;
            if (complete) TweenOps::CompleteNow(t);
            // Only marks the tween. Lists are not shortened here, so this can be called from a
            // callback while Update is walking them.
            t->_killed = true;
            ++n;
        }
    };
    killIn(s.Active);
    killIn(s.Pending);
    return n;
}

void Tweens::KillAll(bool complete) {
    State& s = S();
    for (size_t i = 0; i < s.Active.size(); ++i) {
        Tween* t = s.Active[i];
        // Children need no mark of their own, because a killed sequence no longer steps them and
        // releases them along with itself.
        if (t->_parent || t->_killed) continue;
        if (complete) TweenOps::CompleteNow(t);
        t->_killed = true;
    }
    for (size_t i = 0; i < s.Pending.size(); ++i) s.Pending[i]->_killed = true;
}

void Tweens::Update() { Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    State& s = S();
    // A callback that calls Update again would step tweens twice and compact the list under the
    // outer loop.
    if (s.Updating) return;
    s.Updating = true;
    for (size_t i = 0; i < s.Active.size(); ++i) {
        Tween* t = s.Active[i];
        // A paused tween gathers no time, so Play resumes exactly where it stopped.
        if (t->_killed || t->_finished || t->_parent || t->_paused) continue;
        t->_elapsed += t->_unscaled ? unscaledDeltaTime : deltaTime;
        TweenOps::Goto(t, t->_elapsed);
    }
    s.Updating = false;

    // Compacts in place: w never passes i, and the survivors keep their order.
    size_t w = 0;
    for (size_t i = 0; i < s.Active.size(); ++i) {
        Tween* t = s.Active[i];
        // Dropped from the list without a release; Release on the sequence frees it later through
        // its items.
        if (t->_parent) continue;  // run by its sequence from now on
        if (t->_killed || t->_finished) {
            // Releasing waits until the stepping loop is over, so a tween that ends or is killed
            // inside its own callback stays valid until then.
            TweenOps::Release(t);
        } else {
            s.Active[w++] = t;
        }
    }
    s.Active.resize(w);
    for (Tween* t : s.Pending) {
        t->_pending = false;
        // A tween created and put into a sequence during the same pass never enters the active
        // list.
        if (t->_parent) continue;
        if (t->_killed) {
            TweenOps::Release(t);
        } else {
            s.Active.push_back(t);
        }
    }
    s.Pending.clear();
}

int Tweens::ActiveCount() {
    State& s = S();
    int n = 0;
    // A sequence counts as one however many children it has, and paused tweens are included.
    for (Tween* t : s.Active) n += (!t->_parent && !t->_killed && !t->_finished) ? 1 : 0;
    for (Tween* t : s.Pending) n += (!t->_parent && !t->_killed && !t->_finished) ? 1 : 0;
    return n;
}
int Tweens::PooledCount() { return static_cast<int>(S().Free.size()); }
// Counts every tween object owned, whether in use or waiting in the pool.
int Tweens::AllocatedCount() { return static_cast<int>(S().All.size()); }

void Tweens::Clear() {
    State& s = S();
    // The plain pointer lists are emptied before All destroys the tweens they point to. Settings
    // and the runner object are kept, so new tweens can be started afterwards.
    s.Active.clear();
    s.Pending.clear();
    s.Free.clear();
    s.All.clear();
    s.Updating = false;
}

}  // namespace engine
