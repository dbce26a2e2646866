#pragma once
// Our stand-in for skeletal animation: a component holding named keyframe clips for the
// objects below it, played on tracks through its AnimationState. Each frame the state
// advances and every playing entry poses its objects; a clip that is replaced gives the
// properties it moved back to their rest pose (as the objects stood before any animation).
// In a prefab:
//   {"type": "AnimationPlayer", "Default": "idle", "DefaultLoop": true, "Clips": [ ...clips... ]}
// Colours reach renderers through a hook the drawing layer installs (SetColorAccess).
// Clips are shared and never changed: every instance of a prefab plays the clips parsed once
// for it, and each player keeps its own playback state. Set Clips before playing; replacing
// them later stops every track.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_state.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::prefab {
class ComponentRegistry;
}

namespace engine {

class AnimationPlayer : public Component {
public:
    AnimationPlayer();
    ~AnimationPlayer() override;

    using ClipList = std::vector<AnimationClip>;
    std::shared_ptr<const ClipList> Clips;
    std::string Default;  // started when the object starts (empty: nothing)
    bool DefaultLoop = true;
    float TimeScale = 1.0f;
    bool UnscaledTime = false;  // windows keep animating while the game is paused

    AnimationState& State() { return *_state; }
    const AnimationClip* FindClip(const std::string& name) const;
    bool HasAnimation(const std::string& name) const { return FindClip(name) != nullptr; }
    // Shorthands on the state; every one also poses at once, so a set animation shows
    // its first frame before the next update.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay);

    // Plays the default animation again from its start (an instance taken back from a pool),
    // giving what the previous one moved back to its rest pose first.
    void Restart();

    // Advances by delta (scaled by TimeScale) and poses; Update() calls it every frame.
    void Step(float delta);

    // How colour and alpha tracks reach an object's renderer: the finder names the component
    // holding its colour (no target: nothing coloured) and how to read and write it. A track
    // finds it once, when it first plays, rather than looking it up every frame.
    struct ColorSlot {
        Ref<Component> Target;
        Color (*Get)(const Component&) = nullptr;
        void (*Set)(Component&, const Color&) = nullptr;
    };
    using ColorAccess = std::function<ColorSlot(GameObject&)>;
    static void SetColorAccess(ColorAccess access);

    void Start() override;
    void Update() override;

private:
    struct Binding {
        const AnimTrack* Track;
        Ref<GameObject> Target;
        float Rest[4];
        bool HasRest;
        ColorSlot Colored;  // colour and alpha tracks
    };
    Binding MakeBinding(const AnimTrack& track);
    // The bindings of a clip's tracks, in track order, made when the clip first plays.
    Binding* BindingsOf(const AnimationClip& clip);
    void Pose(const AnimationClip& clip, float time);
    void Restore(const AnimationClip& clip);
    void ApplyAll();
    void CheckClips();

    std::unique_ptr<AnimationState> _state;
    std::vector<Binding> _bindings;
    struct ClipBindings {
        const AnimationClip* Clip;
        size_t First;  // into _bindings
    };
    std::vector<ClipBindings> _clipBindings;
    std::shared_ptr<const ClipList> _clipsBound;  // the clips the state and bindings point into
};

}  // namespace engine

namespace engine::prefab {
void RegisterAnimPrefabComponents(ComponentRegistry& registry);
}
