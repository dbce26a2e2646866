/*
 * Plays clips on a GameObject and the objects below it, and registers the component for reading
 * and writing prefabs. A frame runs from Update through Step: CheckClips drops what is tied to a
 * replaced clip list, the AnimationState advances its entries, and ApplyAll puts back what
 * replaced clips moved, then poses the playing ones. When a clip is first used, each of its tracks
 * is bound to a target and a rest value, and Pose and Restore work from those bindings. State and
 * bindings hold raw pointers into the clip list, so CheckClips has to run before they are used.
 */
#include "engine/anim/animation_player.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/prefab/component_registry.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
// One hook shared by all players. As a function-local static it is built on first use, whatever
// the order of static initialisation.
AnimationPlayer::ColorAccess& Access() {
    static AnimationPlayer::ColorAccess access;
    return access;
}
}  // namespace

void AnimationPlayer::SetColorAccess(ColorAccess access) { Access() = std::move(access); }

// The lookup captures this, so the player must keep its address while _state lives. It reads Clips
// at each call and so follows a replaced list by itself.
AnimationPlayer::AnimationPlayer()
    : _state(std::make_unique<AnimationState>([this](const std::string& n) { return FindClip(n); })) {}

AnimationPlayer::~AnimationPlayer() = default;

// Returns a pointer into the shared list, valid while that list lives; _clipsBound keeps it alive.
// With duplicate names the first clip wins.
const AnimationClip* AnimationPlayer::FindClip(const std::string& name) const {
    if (!Clips) return nullptr;
    for (const auto& c : *Clips) {
        if (c.Name == name) return &c;
    }
    return nullptr;
}

// CheckClips comes first: run later, it would clear the entry just set along with those of the old
// list.
TrackEntry* AnimationPlayer::SetAnimation(int track, const std::string& name, bool loop) {
    CheckClips();
    TrackEntry* e = _state->SetAnimation(track, name, loop);
    if (e) ApplyAll();
    return e;
}

// The entry only joins the queue, so nothing is posed here; its turn comes in a later Step.
TrackEntry* AnimationPlayer::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    CheckClips();
    return _state->AddAnimation(track, name, loop, delay);
}

// An animation already set on track 0 before the object starts is kept.
void AnimationPlayer::Start() {
    if (!Default.empty() && !_state->GetCurrent(0)) SetAnimation(0, Default, DefaultLoop);
}

// Unlike Start, this replaces whatever track 0 is playing; other tracks carry on.
void AnimationPlayer::Restart() {
    if (!Default.empty()) SetAnimation(0, Default, DefaultLoop);
}

void AnimationPlayer::Update() { Step(UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()); }

void AnimationPlayer::Step(float delta) {
    CheckClips();
    _state->Update(delta * TimeScale);
    ApplyAll();
}

void AnimationPlayer::CheckClips() {
    // Compares the list pointers, not their contents.
    if (Clips != _clipsBound) {
        // The clips were replaced: entries and bindings pointing into the old ones go.
        if (_clipsBound) {
            // _clipsBound still owns the old list here, so End callbacks can read their entry's
            // clip. Draining the replaced clips keeps ApplyAll from restoring through pointers
            // into that list; the objects stay as last posed. On the first binding nothing is
            // cleared, so an entry set through State() before the first Step survives.
            _state->ClearTracks();
            for (int t = 0; t < _state->TrackCount(); ++t) {
                while (_state->TakeReplacedClip(t)) {
                }
            }
        }
        _bindings.clear();
        _clipBindings.clear();
        _clipsBound = Clips;
    }
}

// Every restore comes before any pose, so a rest value can't overwrite what a playing clip sets.
// Where two tracks move the same property, the higher track is posed later and wins.
void AnimationPlayer::ApplyAll() {
    for (int t = 0; t < _state->TrackCount(); ++t) {
        while (const AnimationClip* old = _state->TakeReplacedClip(t)) Restore(*old);
    }
    _state->ForEachPlaying([this](int, TrackEntry& e) {
        if (!e.Clip) return;
        float d = e.Clip->Duration;
        float time = e.Time;
        // Entry time keeps growing and is folded only for posing: with a duration of 0.4, a time
        // of 0.9 shows 0.1 when looping and 0.4 otherwise.
        if (d > 0.0f) {
            if (e.Loop) {
                time = std::fmod(time, d);
            } else if (time > d) {
                time = d;
            }
        }
        Pose(*e.Clip, time);
    });
}

// Clips are told apart by address. Offsets are stored because _bindings may reallocate as it
// grows; for the same reason the returned pointer holds only until another clip is bound.
AnimationPlayer::Binding* AnimationPlayer::BindingsOf(const AnimationClip& clip) {
    for (const auto& cb : _clipBindings) {
        if (cb.Clip == &clip) return _bindings.data() + cb.First;
    }
    const size_t first = _bindings.size();
    for (const auto& track : clip.Tracks) _bindings.push_back(MakeBinding(track));
    _clipBindings.push_back({&clip, first});
    return _bindings.data() + first;
}

// Resolves the path once and takes the property's present value as rest. As ApplyAll restores
// first, a clip following another on a track reads the restored value, not the other's last pose.
// Without a target HasRest stays false and the track is skipped.
AnimationPlayer::Binding AnimationPlayer::MakeBinding(const AnimTrack& track) {
    GameObject* self = GetGameObject();
    GameObject* target = track.ObjectPath.empty() ? self : self->FindChild(track.ObjectPath);
    Binding b{&track, target, {0, 0, 0, 1}, false, {}};
    if (target) {
        Transform* tf = target->GetTransform();
        Vector3 v;
        switch (track.Property) {
            case AnimProperty::Position:
                v = tf->LocalPosition();
                b.HasRest = true;
                break;
            case AnimProperty::Rotation:
                v = tf->LocalEulerAngles();
                b.HasRest = true;
                break;
            case AnimProperty::Scale:
                v = tf->LocalScale();
                b.HasRest = true;
                break;
            case AnimProperty::Color:
            case AnimProperty::Alpha: {
                // Calling an empty std::function throws, so the hook is tested first. A slot
                // missing its target or either function is reset as a whole, which lets Write test
                // the target alone.
                if (Access()) b.Colored = Access()(*target);
                if (b.Colored.Target && b.Colored.Get && b.Colored.Set) {
                    const Color c = b.Colored.Get(*b.Colored.Target.Get());
                    b.Rest[0] = c.r, b.Rest[1] = c.g, b.Rest[2] = c.b, b.Rest[3] = c.a;
                    b.HasRest = true;
                } else {
                    b.Colored = {};
                }
                break;
            }
        }
        // Relies on the transform properties coming before Color in the enum; v is filled only for
        // them.
        if (track.Property <= AnimProperty::Scale) b.Rest[0] = v.x, b.Rest[1] = v.y, b.Rest[2] = v.z;
    }
    return b;
}

namespace {
void Write(GameObject& go, const AnimationPlayer::ColorSlot& colored, AnimProperty p, const float* v) {
    Transform* tf = go.GetTransform();
    switch (p) {
        case AnimProperty::Position:
            tf->SetLocalPosition({v[0], v[1], v[2]});
            break;
        case AnimProperty::Rotation:
            tf->SetLocalEulerAngles({v[0], v[1], v[2]});
            break;
        case AnimProperty::Scale:
            tf->SetLocalScale({v[0], v[1], v[2]});
            break;
        case AnimProperty::Color:
            if (Component* c = colored.Target.Get()) colored.Set(*c, Color{v[0], v[1], v[2], v[3]});
            break;
        case AnimProperty::Alpha:
            // Reads the present colour and changes only its alpha, so the other channels keep what
            // a colour track gave them.
            if (Component* c = colored.Target.Get()) {
                Color now = colored.Get(*c);
                now.a = v[0];
                colored.Set(*c, now);
            }
            break;
    }
}
}  // namespace

void AnimationPlayer::Pose(const AnimationClip& clip, float time) {
    Binding* bindings = BindingsOf(clip);
    for (size_t i = 0; i < clip.Tracks.size(); ++i) {
        const Binding& b = bindings[i];
        GameObject* target = b.Target.Get();
        if (!target) continue;
        float v[4] = {0, 0, 0, 1};
        b.Track->Sample(time, v);
        Write(*target, b.Colored, b.Track->Property, v);
    }
}

void AnimationPlayer::Restore(const AnimationClip& clip) {
    Binding* bindings = BindingsOf(clip);
    for (size_t i = 0; i < clip.Tracks.size(); ++i) {
        const Binding& b = bindings[i];
        GameObject* target = b.Target.Get();
        if (!target || !b.HasRest) continue;
        float v[4];
        std::copy(b.Rest, b.Rest + 4, v);
        // Rest holds a full colour, but Write takes alpha from v[0]: a rest of (1, 0.5, 0, 0.8)
        // must pass 0.8 there.
        if (b.Track->Property == AnimProperty::Alpha) v[0] = b.Rest[3];
        Write(*target, b.Colored, b.Track->Property, v);
    }
}

}  // namespace engine

namespace engine::prefab {

namespace {
// The clips of one "Clips" list with the faults reading it gave.
struct ReadClips {
    AnimationPlayer::ClipList Clips;
    std::vector<std::string> Faults;
};
}  // namespace

void RegisterAnimPrefabComponents(ComponentRegistry& registry) {
    registry.Register<AnimationPlayer>("AnimationPlayer")
        .Field("Default", &AnimationPlayer::Default)
        .Field("DefaultLoop", &AnimationPlayer::DefaultLoop)
        .Field("TimeScale", &AnimationPlayer::TimeScale)
        .Field("UnscaledTime", &AnimationPlayer::UnscaledTime)
        .Raw(
            "Clips",
            [](AnimationPlayer& p, const Json& j, PrefabReadContext& ctx) {
                if (!j.is_array()) return false;
                // Read once per parsed prefab; its faults are told again for every instance.
                auto read = std::static_pointer_cast<const ReadClips>(ctx.Memo(j, [&j] {
                    auto made = std::make_shared<ReadClips>();
                    for (const auto& cj : j) {
                        // A refused clip is left out of the list, but its faults stay.
                        auto clip = AnimationClip::FromJson(cj, made->Faults);
                        if (clip) made->Clips.push_back(std::move(*clip));
                    }
                    return std::shared_ptr<const void>(std::move(made));
                }));
                for (const auto& f : read->Faults) ctx.Fault(f);
                // Shares ownership of the whole ReadClips while pointing at its list, so no clips
                // are copied.
                p.Clips = std::shared_ptr<const AnimationPlayer::ClipList>(read, &read->Clips);
                return true;
            },
            [](const AnimationPlayer& p, PrefabWriteContext&) {
                Json arr = Json::array();
                if (p.Clips) {
                    for (const auto& c : *p.Clips) arr.push_back(c.ToJson());
                }
                return arr;
            });
}

}  // namespace engine::prefab
