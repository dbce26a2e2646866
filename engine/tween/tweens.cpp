#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/clock.h"
#include "engine/scene/component.h"

namespace engine {

namespace {

// Steps the facility from the scene's Update pass; kept across scene changes.
class TweenRunner : public Component {
public:
    void Update() override { Tweens::Update(); }
};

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
    static State state;
    return state;
}

constexpr float kForever = 1e30f;

}  // namespace

// ---- Tween ---------------------------------------------------------------------------------

void Tween::Reset() {
    ++_generation;
    _kind = TweenKind::Interval;
    _ease = Ease::Default;
    _loopType = LoopType::Restart;
    _loops = 1;
    _duration = _delay = _elapsed = 0.0f;
    _unscaled = _started = _finished = _killed = _paused = _pending = _hasTarget = _relative = false;
    _parent = nullptr;
    _mask = 0x0F;
    for (int i = 0; i < 4; ++i) _from[i] = _to[i] = 0.0f;
    _fromSet = false;
    _target.Reset();
    _get = nullptr;
    _set = nullptr;
    _onComplete = nullptr;
    _path.Clear();
    _waypoints.clear();  // capacities stay: a recycled path tween allocates nothing
    _resolution = 10;
    _pathLocal = false;
    _items.clear();
    _lastStart = _end = 0.0f;
}

float Tween::TotalDuration() const {
    if (_kind == TweenKind::Sequence) return _delay + _end;
    return _delay + _duration * static_cast<float>(_loops > 1 ? _loops : 1);
}

// ---- stepping ------------------------------------------------------------------------------

struct TweenOps {
    static Transform* Tf(Tween* t) {
        GameObject* go = t->_target.Get();
        return go ? go->GetTransform() : nullptr;
    }

    static void ReadCurrent(Tween* t, float* v) {
        Transform* tf = Tf(t);
        Vector3 c;
        switch (t->_kind) {
            case TweenKind::Value:
                if (t->_get) {
                    t->_get(v);
                } else {
                    std::copy(t->_from, t->_from + 4, v);
                }
                return;
            case TweenKind::Move:
            case TweenKind::Path:
                c = tf ? (t->_pathLocal && t->_kind == TweenKind::Path ? tf->LocalPosition() : tf->Position())
                       : Vector3{};
                break;
            case TweenKind::LocalMove:
                c = tf ? tf->LocalPosition() : Vector3{};
                break;
            case TweenKind::Scale:
                c = tf ? tf->LocalScale() : Vector3{};
                break;
            case TweenKind::Rotate:
                c = tf ? tf->LocalEulerAngles() : Vector3{};
                break;
            default:
                break;
        }
        v[0] = c.x;
        v[1] = c.y;
        v[2] = c.z;
        v[3] = 0.0f;
    }

    static void Write(Tween* t, const float* v) {
        Transform* tf = Tf(t);
        Vector3 c{v[0], v[1], v[2]};
        switch (t->_kind) {
            case TweenKind::Value:
                if (t->_set) t->_set(v);
                break;
            case TweenKind::Move:
                if (tf) tf->SetPosition(c);
                break;
            case TweenKind::LocalMove:
                if (tf) tf->SetLocalPosition(c);
                break;
            case TweenKind::Scale:
                if (tf) tf->SetLocalScale(c);
                break;
            case TweenKind::Rotate:
                if (tf) tf->SetLocalEulerAngles(c);
                break;
            default:
                break;
        }
    }

    static void Start(Tween* t) {
        if (t->_kind == TweenKind::Sequence || t->_kind == TweenKind::Interval) return;
        if (t->_kind == TweenKind::Path) {
            float v[4];
            ReadCurrent(t, v);
            Vector3 start{v[0], v[1], v[2]};
            // The curve's point list is rebuilt in the tween's own storage.
            std::vector<Vector3>& pts = t->_waypoints;
            if (t->_relative) {
                for (auto& p : pts) p += start;
            }
            pts.insert(pts.begin(), start);
            t->_path.Build(pts, t->_resolution);
            return;
        }
        if (!t->_fromSet) {
            float cur[4];
            ReadCurrent(t, cur);
            std::copy(cur, cur + 4, t->_from);
        }
        if (t->_relative) {
            for (int i = 0; i < 4; ++i) t->_to[i] += t->_from[i];
        }
    }

    static void Apply(Tween* t, float e) {
        if (t->_kind == TweenKind::Interval || t->_kind == TweenKind::Sequence) return;
        if (t->_kind == TweenKind::Path) {
            Transform* tf = Tf(t);
            if (!tf) return;
            Vector3 p = t->_path.Evaluate(e);
            if (t->_pathLocal) {
                tf->SetLocalPosition(p);
            } else {
                tf->SetPosition(p);
            }
            return;
        }
        float v[4];
        if (t->_mask == 0x0F || (t->_kind == TweenKind::Value && !t->_get)) {
            std::copy(t->_from, t->_from + 4, v);
        } else {
            ReadCurrent(t, v);  // untouched channels keep what others set meanwhile
        }
        for (int i = 0; i < 4; ++i) {
            if (t->_mask & (1u << i)) v[i] = math::LerpUnclamped(t->_from[i], t->_to[i], e);
        }
        Write(t, v);
    }

    static bool TargetLost(Tween* t) { return t->_hasTarget && !t->_target.IsAlive(); }

    // Puts the tween at `time` seconds from its creation (delay included); true once it ended.
    static bool Goto(Tween* t, float time) {
        if (t->_finished) return true;
        if (TargetLost(t)) {
            t->_killed = true;
            return true;
        }
        if (time < t->_delay) return false;
        if (!t->_started) {
            t->_started = true;
            Start(t);
        }
        float local = time - t->_delay;
        bool done = false;
        if (t->_kind == TweenKind::Sequence) {
            for (size_t i = 0; i < t->_items.size(); ++i) {
                Tween::Item item = t->_items[i];
                if (item.Child->_generation != item.Generation || item.Child->_killed) continue;
                float ct = local - item.Start;
                if (ct >= 0.0f) Goto(item.Child, ct);
            }
            done = local >= t->_end;
        } else {
            float d = t->_duration;
            float p = 1.0f;
            int loop = 0;
            if (d <= 0.0f) {
                done = true;
                loop = std::max(0, t->_loops - 1);
            } else {
                loop = static_cast<int>(std::floor(local / d));
                if (t->_loops >= 0 && loop >= t->_loops) {
                    done = true;
                    loop = t->_loops - 1;
                } else {
                    p = (local - static_cast<float>(loop) * d) / d;
                }
            }
            if (t->_loopType == LoopType::Yoyo && (loop % 2) == 1) p = 1.0f - p;
            Apply(t, EvaluateEase(t->_ease, p));
        }
        if (done) Finish(t);
        return done;
    }

    static void Finish(Tween* t) {
        if (t->_finished) return;
        t->_finished = true;
        // The callback may start new tweens; they join after this pass. The tween itself is
        // recycled only at the end of the frame, so touching it from the callback is safe.
        if (t->_onComplete) t->_onComplete();
    }

    // Jumps to the end, completions included.
    static void CompleteNow(Tween* t) {
        if (t->_finished || t->_killed) return;
        if (TargetLost(t)) {
            t->_killed = true;
            return;
        }
        if (!t->_started) {
            t->_started = true;
            Start(t);
        }
        if (t->_kind == TweenKind::Sequence) {
            for (auto& item : t->_items) {
                if (item.Child->_generation == item.Generation) CompleteNow(item.Child);
            }
        } else {
            bool backwards = t->_loopType == LoopType::Yoyo && t->_loops > 0 && (t->_loops % 2) == 0;
            Apply(t, backwards ? 0.0f : 1.0f);
        }
        Finish(t);
    }

    static void Release(Tween* t) {
        State& s = S();
        for (auto& item : t->_items) {
            if (item.Child->_generation == item.Generation) Release(item.Child);
        }
        t->Reset();
        if (s.Settings.Recycle) {
            s.Free.push_back(t);
        } else {
            auto it = std::find_if(s.All.begin(), s.All.end(), [t](const auto& p) { return p.get() == t; });
            if (it != s.All.end()) s.All.erase(it);
        }
    }

    static void EnsureRunner() {
        State& s = S();
        if (!s.Settings.AutoUpdate || s.Runner.IsAlive()) return;
        GameObject* go = GameObject::Create("TweenRunner");
        go->AddComponent<TweenRunner>();
        Object::DontDestroyOnLoad(go);
        s.Runner = go;
    }

    static Tween* New(TweenKind kind, float duration) {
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
        if (s.Updating) {
            t->_pending = true;
            s.Pending.push_back(t);
        } else {
            s.Active.push_back(t);
        }
        EnsureRunner();
        return t;
    }

    static void ColorAccessors(Tween* t, std::function<Color()> get, std::function<void(Color)> set);

    static Tween* NewOn(TweenKind kind, GameObject* go, float duration, uint8_t mask) {
        Tween* t = New(kind, duration);
        t->_target = go;
        t->_hasTarget = true;
        t->_mask = mask;
        return t;
    }
};

// ---- handle --------------------------------------------------------------------------------

Tween* TweenHandle::Live() const {
    if (!_t || _t->_generation != _generation || _t->_killed || _t->_finished) return nullptr;
    return _t;
}

bool TweenHandle::IsActive() const { return Live() != nullptr; }

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (Tween* t = Live()) t->_ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (Tween* t = Live()) t->_delay = std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    if (Tween* t = Live()) t->_unscaled = unscaled;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (Tween* t = Live()) {
        t->_loops = loops < 0 ? -1 : std::max(1, loops);
        t->_loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    if (Tween* t = Live()) t->_relative = relative;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (Tween* t = Live()) t->_onComplete = std::move(callback);
    return *this;
}
TweenHandle& TweenHandle::From(Vector3 from) {
    if (Tween* t = Live()) {
        t->_from[0] = from.x;
        t->_from[1] = from.y;
        t->_from[2] = from.z;
        t->_fromSet = true;
    }
    return *this;
}
TweenHandle& TweenHandle::From(float from) {
    if (Tween* t = Live()) {
        for (int i = 0; i < 4; ++i) {
            if (t->_mask & (1u << i)) t->_from[i] = from;
        }
        t->_fromSet = true;
    }
    return *this;
}
TweenHandle& TweenHandle::Pause() {
    if (Tween* t = Live()) t->_paused = true;
    return *this;
}
TweenHandle& TweenHandle::Play() {
    if (Tween* t = Live()) t->_paused = false;
    return *this;
}

void TweenHandle::Kill(bool complete) {
    Tween* t = Live();
    if (!t) return;
    if (complete) TweenOps::CompleteNow(t);
    t->_killed = true;
}

float TweenHandle::Duration() const {
    Tween* t = (_t && _t->_generation == _generation) ? _t : nullptr;
    return t ? t->TotalDuration() : 0.0f;
}

float TweenHandle::Elapsed() const {
    Tween* t = (_t && _t->_generation == _generation) ? _t : nullptr;
    return t ? t->_elapsed : 0.0f;
}

TweenHandle& TweenHandle::Add(float start, TweenHandle tween, bool join) {
    Tween* seq = Live();
    Tween* child = tween.Live();
    if (!seq || seq->_kind != TweenKind::Sequence || !child || child == seq || child->_parent) return *this;
    child->_parent = seq;
    seq->_items.push_back({child, child->_generation, start});
    if (!join) seq->_lastStart = start;
    seq->_end = std::max(seq->_end, start + child->TotalDuration());
    return *this;
}

TweenHandle& TweenHandle::Append(TweenHandle tween) {
    Tween* seq = Live();
    return seq ? Add(seq->_end, tween, false) : *this;
}
TweenHandle& TweenHandle::Join(TweenHandle tween) {
    Tween* seq = Live();
    return seq ? Add(seq->_lastStart, tween, true) : *this;
}
TweenHandle& TweenHandle::Insert(float atTime, TweenHandle tween) {
    return Add(std::max(0.0f, atTime), tween, true);
}
TweenHandle& TweenHandle::AppendInterval(float seconds) {
    Tween* seq = Live();
    if (seq && seq->_kind == TweenKind::Sequence) seq->_end += std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::PrependInterval(float seconds) {
    Tween* seq = Live();
    if (!seq || seq->_kind != TweenKind::Sequence) return *this;
    float d = std::max(0.0f, seconds);
    for (auto& item : seq->_items) item.Start += d;
    seq->_end += d;
    seq->_lastStart += d;
    return *this;
}
TweenHandle& TweenHandle::AppendCallback(std::function<void()> callback) {
    Tween* seq = Live();
    if (!seq || seq->_kind != TweenKind::Sequence) return *this;
    return InsertCallback(seq->_end, std::move(callback));
}
TweenHandle& TweenHandle::InsertCallback(float atTime, std::function<void()> callback) {
    Tween* seq = Live();
    if (!seq || seq->_kind != TweenKind::Sequence) return *this;
    TweenHandle cb = Tweens::DelayedCall(0.0f, std::move(callback));
    return Add(std::max(0.0f, atTime), cb, true);
}

// ---- facility ------------------------------------------------------------------------------

void Tweens::Init(const TweenSettings& settings) { S().Settings = settings; }
const TweenSettings& Tweens::Settings() { return S().Settings; }

TweenHandle Tweens::Wrap(Tween* t) { return t ? TweenHandle(t, t->_generation) : TweenHandle(); }

TweenHandle Tweens::Transform3(int kind, GameObject* go, Vector3 to, float duration, uint8_t mask) {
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
    t->_resolution = std::max(1, resolution);
    t->_path.Reserve(waypoints.size() + 1, t->_resolution);
    t->_pathLocal = local;
    return Wrap(t);
}

TweenHandle Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    Tween* t = TweenOps::New(TweenKind::Value, duration);
    t->_mask = 0x01;
    if (get) t->_get = [get = std::move(get)](float* v) { v[0] = get(); };
    if (set) t->_set = [set = std::move(set)](const float* v) { set(v[0]); };
    t->_to[0] = to;
    return Wrap(t);
}

TweenHandle Tweens::Value(float from, float to, float duration, std::function<void(float)> set) {
    TweenHandle h = To(nullptr, std::move(set), to, duration);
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
    t->_mask = 0x08;
    t->_to[3] = alpha;
    TweenOps::ColorAccessors(t, std::move(get), std::move(set));
    return Wrap(t);
}

TweenHandle Tweens::SetTarget(TweenHandle tween, GameObject* go) {
    if (Tween* t = tween.Live()) {
        t->_target = go;
        t->_hasTarget = go != nullptr;
    }
    return tween;
}

TweenHandle Tweens::Sequence() { return Wrap(TweenOps::New(TweenKind::Sequence, 0.0f)); }

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> callback) {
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
            if (t->_killed || t->_finished || t->_parent || !t->_hasTarget || t->_target.Get() != go)
                continue;
            if (complete) TweenOps::CompleteNow(t);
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
        if (t->_parent || t->_killed) continue;
        if (complete) TweenOps::CompleteNow(t);
        t->_killed = true;
    }
    for (size_t i = 0; i < s.Pending.size(); ++i) s.Pending[i]->_killed = true;
}

void Tweens::Update() { Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    State& s = S();
    if (s.Updating) return;
    s.Updating = true;
    for (size_t i = 0; i < s.Active.size(); ++i) {
        Tween* t = s.Active[i];
        if (t->_killed || t->_finished || t->_parent || t->_paused) continue;
        t->_elapsed += t->_unscaled ? unscaledDeltaTime : deltaTime;
        TweenOps::Goto(t, t->_elapsed);
    }
    s.Updating = false;

    size_t w = 0;
    for (size_t i = 0; i < s.Active.size(); ++i) {
        Tween* t = s.Active[i];
        if (t->_parent) continue;  // run by its sequence from now on
        if (t->_killed || t->_finished) {
            TweenOps::Release(t);
        } else {
            s.Active[w++] = t;
        }
    }
    s.Active.resize(w);
    for (Tween* t : s.Pending) {
        t->_pending = false;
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
    for (Tween* t : s.Active) n += (!t->_parent && !t->_killed && !t->_finished) ? 1 : 0;
    for (Tween* t : s.Pending) n += (!t->_parent && !t->_killed && !t->_finished) ? 1 : 0;
    return n;
}
int Tweens::PooledCount() { return static_cast<int>(S().Free.size()); }
int Tweens::AllocatedCount() { return static_cast<int>(S().All.size()); }

void Tweens::Clear() {
    State& s = S();
    s.Active.clear();
    s.Pending.clear();
    s.Free.clear();
    s.All.clear();
    s.Updating = false;
}

}  // namespace engine
