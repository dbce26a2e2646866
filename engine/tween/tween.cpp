/*
 * Steps single tweens through time and implements the handle that configures them. Goto takes an
 * absolute time, captures start values once the delay is over, works out loop and progress, and
 * applies the eased value; a sequence instead passes the time on to its children. Finish and the
 * killed flag only mark a tween as over, and its storage is reset later by the pool. Handle
 * methods go through a generation check, so a handle whose tween was reset does nothing.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/tween_ops.h"
#include "engine/tween/tweens.h"

namespace engine {

// ---- Tween ---------------------------------------------------------------------------------

void Tween::Reset() {
    // Handles and sequence items remember the generation they were made with, so this one step
    // makes all of them stale before the object is used again.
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
    // Clearing the functions also lets go of whatever they captured; otherwise a pooled tween
    // would keep it alive.
    _onComplete = nullptr;
    _path.Clear();
    _waypoints.clear();  // capacities stay: a recycled path tween allocates nothing
    _resolution = 10;
    _pathLocal = false;
    _items.clear();
    _lastStart = _end = 0.0f;
}

// Delay 1, duration 2 and 3 loops give 7. With endless loops the same tween gives 3. A sequence
// uses the end time built up by Add and the interval calls.
float Tween::TotalDuration() const {
    if (_kind == TweenKind::Sequence) return _delay + _end;
    return _delay + _duration * static_cast<float>(_loops > 1 ? _loops : 1);
}

// ---- stepping one tween ----------------------------------------------------------------------

Transform* TweenOps::Tf(Tween* t) {
    GameObject* go = t->_target.Get();
    return go ? go->GetTransform() : nullptr;
}

// Fills all four channels with the present value. A missing transform reads as zeros, and a Value
// tween without a getter falls back to its stored start.
void TweenOps::ReadCurrent(Tween* t, float* v) {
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

void TweenOps::Write(Tween* t, const float* v) {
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

// Runs once, from Goto or CompleteNow. Start values are therefore those found when the delay has
// passed, not those at creation.
void TweenOps::Start(Tween* t) {
    if (t->_kind == TweenKind::Sequence || t->_kind == TweenKind::Interval) return;
    if (t->_kind == TweenKind::Path) {
        float v[4];
        ReadCurrent(t, v);
        Vector3 start{v[0], v[1], v[2]};
        // The curve's point list is rebuilt in the tween's own storage.
        std::vector<Vector3>& pts = t->_waypoints;
        if (t->_relative) {
            // Each relative waypoint is an offset from the start, not from the one before: from x
            // 5, offsets 1 and 2 become 6 and 7.
            for (auto& p : pts) p += start;
        }
        // The object's own position becomes the first point, so the path begins without a jump.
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
        // Changes the end values in place, so a second run would add the offset twice; _started
        // prevents that.
        for (int i = 0; i < 4; ++i) t->_to[i] += t->_from[i];
    }
}

void TweenOps::Apply(Tween* t, float e) {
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
    // With every channel moving there is nothing to preserve, and a Value tween without a getter
    // has no current value to read.
    if (t->_mask == 0x0F || (t->_kind == TweenKind::Value && !t->_get)) {
        std::copy(t->_from, t->_from + 4, v);
    } else {
        ReadCurrent(t, v);  // untouched channels keep what others set meanwhile
    }
    for (int i = 0; i < 4; ++i) {
        // Unclamped because back curves give values below 0 or above 1, which must carry past the
        // end values.
        if (t->_mask & (1u << i)) v[i] = math::LerpUnclamped(t->_from[i], t->_to[i], e);
    }
    Write(t, v);
}

// A tween that was never given a target cannot lose it, so plain value tweens and delayed calls
// run on.
bool TweenOps::TargetLost(Tween* t) { return t->_hasTarget && !t->_target.IsAlive(); }

// Puts the tween at `time` seconds from its creation (delay included); true once it ended.
bool TweenOps::Goto(Tween* t, float time) {
    if (t->_finished) return true;
    // A lost target ends the tween without its completion callback.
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
            // Copied, and looped by index, because a child's callback may add to this sequence and
            // move the vector's storage.
            Tween::Item item = t->_items[i];
            // Skips a child that was killed, or whose object has been reset and now belongs to
            // another use.
            if (item.Child->_generation != item.Generation || item.Child->_killed) continue;
            float ct = local - item.Start;
            // The child gets time measured from its own start and applies its own delay. Once
            // finished it returns at once, so its callback does not run again on later steps.
            if (ct >= 0.0f) Goto(item.Child, ct);
        }
        done = local >= t->_end;
    } else {
        float d = t->_duration;
        float p = 1.0f;
        int loop = 0;
        if (d <= 0.0f) {
            done = true;
            // A zero-length tween ends on its first step, but still takes the index of its last
            // loop so that Yoyo picks the correct end.
            loop = std::max(0, t->_loops - 1);
        } else {
            // With duration 2 and 3 loops, local time 5 is loop 2 at progress 0.5. Time 6 would be
            // loop 3, so the tween ends on loop 2 at progress 1.
            loop = static_cast<int>(std::floor(local / d));
            if (t->_loops >= 0 && loop >= t->_loops) {
                done = true;
                loop = t->_loops - 1;
            } else {
                p = (local - static_cast<float>(loop) * d) / d;
            }
        }
        // Odd loops run backwards. Mirroring before easing makes the way back retrace the way out.
        if (t->_loopType == LoopType::Yoyo && (loop % 2) == 1) p = 1.0f - p;
        Apply(t, EvaluateEase(t->_ease, p));
    }
    // Comes after Apply, so the callback sees the end values already written.
    if (done) Finish(t);
    return done;
}

void TweenOps::Finish(Tween* t) {
    if (t->_finished) return;
    // Set before the callback, so completing or killing the same tween from inside it cannot run
    // it a second time.
    t->_finished = true;
    // The callback may start new tweens; they join after this pass. The tween itself is
    // recycled only at the end of the frame, so touching it from the callback is safe.
    if (t->_onComplete) t->_onComplete();
}

// Jumps to the end, completions included.
void TweenOps::CompleteNow(Tween* t) {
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
            // Children complete in the order they were added, whatever their start times.
            if (item.Child->_generation == item.Generation) CompleteNow(item.Child);
        }
    } else {
        // An even number of Yoyo loops ends where it began, matching the last loop in Goto: 2
        // loops end at 0, 3 loops at 1.
        bool backwards = t->_loopType == LoopType::Yoyo && t->_loops > 0 && (t->_loops % 2) == 0;
        Apply(t, backwards ? 0.0f : 1.0f);
    }
    Finish(t);
}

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
        // Any negative count means forever, and 0 becomes 1.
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
            // Only moving channels are set: on a MoveY tween this fills the y start and leaves the
            // others alone.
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
    // Must follow CompleteNow, which ignores a tween already marked killed. The object itself
    // stays in place until the next Update pass releases it.
    t->_killed = true;
}

float TweenHandle::Duration() const {
    // Skips Live() on purpose to still answer for a tween that has ended but has not been reset
    // yet.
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
    // A child may belong to one sequence only, and must still be live. A refused tween keeps
    // running on its own.
    if (!seq || seq->_kind != TweenKind::Sequence || !child || child == seq || child->_parent) return *this;
    child->_parent = seq;
    seq->_items.push_back({child, child->_generation, start});
    if (!join) seq->_lastStart = start;
    // The child's length is read here once, so its delay and loops have to be set before it is
    // added.
    seq->_end = std::max(seq->_end, start + child->TotalDuration());
    return *this;
}

TweenHandle& TweenHandle::Append(TweenHandle tween) {
    Tween* seq = Live();
    // With an end of 2, a tween of length 1.5 starts at 2 and moves the end to 3.5.
    return seq ? Add(seq->_end, tween, false) : *this;
}
TweenHandle& TweenHandle::Join(TweenHandle tween) {
    Tween* seq = Live();
    return seq ? Add(seq->_lastStart, tween, true) : *this;
}
TweenHandle& TweenHandle::Insert(float atTime, TweenHandle tween) {
    // Passing join as true leaves _lastStart alone, so a later Join still lines up with the last
    // appended tween.
    return Add(std::max(0.0f, atTime), tween, true);
}
TweenHandle& TweenHandle::AppendInterval(float seconds) {
    Tween* seq = Live();
    // No child is needed for a gap: moving the end is enough to push the next Append back.
    if (seq && seq->_kind == TweenKind::Sequence) seq->_end += std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::PrependInterval(float seconds) {
    Tween* seq = Live();
    if (!seq || seq->_kind != TweenKind::Sequence) return *this;
    float d = std::max(0.0f, seconds);
    // Everything shifts together: a gap of 0.5 turns starts 0 and 2 into 0.5 and 2.5.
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
    // Checked before DelayedCall creates anything; otherwise a refused callback would be left as a
    // separate tween and fire on its own.
    if (!seq || seq->_kind != TweenKind::Sequence) return *this;
    TweenHandle cb = Tweens::DelayedCall(0.0f, std::move(callback));
    return Add(std::max(0.0f, atTime), cb, true);
}

}  // namespace engine
