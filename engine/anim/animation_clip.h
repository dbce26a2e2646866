#pragma once
// A named animation: keyframe tracks on objects below the animated root, each moving one
// property. In a prefab (inside an AnimationPlayer's "Clips"):
//   {"name": "hit", "duration": 0.4, "tracks": [
//     {"object": "Body", "property": "scale",
//      "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 0.1, "v": [1.2, 0.8, 1], "ease": "OutBack"}, ...]}]}
// Properties: "position", "rotation", "scale" (local, x y z), "color" (r g b a) and "alpha".
// A key's ease shapes the way into it from the previous key (linear when left out).

#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/tween/ease.h"

namespace engine {

enum class AnimProperty { Position = 0, Rotation = 1, Scale = 2, Color = 3, Alpha = 4 };

struct AnimKey {
    float Time = 0.0f;
    float Value[4] = {0, 0, 0, 1};
    Ease EaseIn = Ease::Linear;
};

struct AnimTrack {
    std::string ObjectPath;  // relative to the animated root; "" is the root itself
    AnimProperty Property = AnimProperty::Position;
    std::vector<AnimKey> Keys;  // sorted by time

    // The value at time t (held before the first and after the last key).
    void Sample(float t, float out[4]) const;
    int Channels() const;
};

struct AnimationClip {
    std::string Name;
    float Duration = 0.0f;  // 0 in the file: the time of the last key
    std::vector<AnimTrack> Tracks;

    // Faults are appended as "<place>: <message>"; what is sound is still read.
    static std::optional<AnimationClip> FromJson(const engine::json::Json& j,
                                                 std::vector<std::string>& faults);
    engine::json::Json ToJson() const;
};

// "OutBack" and the other Ease names, or their integer values.
std::optional<Ease> EaseFromJson(const engine::json::Json& j);
const char* EaseName(Ease ease);

}  // namespace engine
