/*
 * Turns the JSON form of keyframe clips into AnimationClip values and back, and works out a
 * track's value at a given time. FromJson reads clip, tracks and keys from the outside in; it
 * appends a fault for a track or key it has to drop and carries on, and refuses the whole clip
 * only when it is not an object or has no string name. It sorts each track's keys by time, and
 * Sample relies on that order for its binary search. Property and ease names come from two tables
 * that reading and writing share.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

#include "engine/core/math.h"

namespace engine {

namespace {
using engine::json::Json;

struct EaseEntry {
    Ease E;
    const char* Name;
};
constexpr EaseEntry kEases[] = {
    {Ease::Default, "Default"},     {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},     {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},   {Ease::InOutCubic, "InOutCubic"},   {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},     {Ease::InOutSine, "InOutSine"},     {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},     {Ease::InOutBack, "InOutBack"},     {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"}, {Ease::InOutBounce, "InOutBounce"},
};

struct PropEntry {
    AnimProperty P;
    const char* Name;
};
// Rows must stay in the order of the AnimProperty values: ToJson indexes this table with the enum,
// while FromJson searches it by name.
constexpr PropEntry kProps[] = {
    {AnimProperty::Position, "position"}, {AnimProperty::Rotation, "rotation"},
    {AnimProperty::Scale, "scale"},       {AnimProperty::Color, "color"},
    {AnimProperty::Alpha, "alpha"},
};
}  // namespace

// Integers count only from 0 to InOutBounce, so a new Ease placed after that one would be refused
// as a number. Names must match a row of kEases exactly, case included.
std::optional<Ease> EaseFromJson(const Json& j) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        if (v >= 0 && v <= static_cast<int>(Ease::InOutBounce)) return static_cast<Ease>(v);
        return std::nullopt;
    }
    if (!j.is_string()) return std::nullopt;
    for (const auto& e : kEases) {
        if (j.get_ref<const std::string&>() == e.Name) return e.E;
    }
    return std::nullopt;
}

// An ease without a row in kEases comes out as "Linear".
const char* EaseName(Ease ease) {
    for (const auto& e : kEases) {
        if (e.E == ease) return e.Name;
    }
    return "Linear";
}

// How many of a key's four Value slots the property uses: FromJson takes it as the longest "v"
// list, ToJson as the count to write.
int AnimTrack::Channels() const {
    switch (Property) {
        case AnimProperty::Color:
            return 4;
        case AnimProperty::Alpha:
            return 1;
        default:
            return 3;
    }
}

// Needs Keys sorted by time. With no keys, out is left untouched, so the caller must fill it
// beforehand. Otherwise all four slots are written, whatever Channels() says.
void AnimTrack::Sample(float t, float out[4]) const {
    if (Keys.empty()) return;
    if (t <= Keys.front().Time) {
        std::copy(Keys.front().Value, Keys.front().Value + 4, out);
        return;
    }
    if (t >= Keys.back().Time) {
        std::copy(Keys.back().Value, Keys.back().Value + 4, out);
        return;
    }
    // Finds the first key later than t. The two checks above leave t strictly between the first
    // and last key's times, so the result is neither begin nor end and it - 1 is valid. Of several
    // keys at one time, a is the last.
    auto it =
        std::upper_bound(Keys.begin(), Keys.end(), t, [](float v, const AnimKey& k) { return v < k.Time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    float span = b.Time - a.Time;
    // The ease belongs to the later key. With keys at 0 and 0.1, t = 0.05 gives the fraction 0.5,
    // which b's ease bends into u. Back eases leave the 0 to 1 range, hence the unclamped lerp.
    float u = span > 0.0f ? EvaluateEase(b.EaseIn, (t - a.Time) / span) : 1.0f;
    for (int i = 0; i < 4; ++i) out[i] = math::LerpUnclamped(a.Value[i], b.Value[i], u);
}

std::optional<AnimationClip> AnimationClip::FromJson(const Json& j, std::vector<std::string>& faults) {
    if (!j.is_object()) {
        faults.push_back("clip is not an object");
        return std::nullopt;
    }
    AnimationClip clip;
    if (auto n = j.find("name"); n != j.end() && n->is_string()) {
        clip.Name = n->get<std::string>();
    } else {
        faults.push_back("clip without a \"name\"");
        return std::nullopt;
    }
    std::string where = "clip \"" + clip.Name + "\"";
    if (auto d = j.find("duration"); d != j.end()) {
        if (d->is_number()) {
            // A negative duration becomes 0 and so falls back to the last key's time at the end.
            clip.Duration = std::max(0.0f, d->get<float>());
        } else {
            faults.push_back(where + ": \"duration\" is not a number");
        }
    }
    float lastKey = 0.0f;
    auto tracks = j.find("tracks");
    if (tracks != j.end() && !tracks->is_array()) faults.push_back(where + ": \"tracks\" is not a list");
    if (tracks != j.end() && tracks->is_array()) {
        for (size_t ti = 0; ti < tracks->size(); ++ti) {
            const Json& tj = (*tracks)[ti];
            std::string tw = where + ".tracks[" + std::to_string(ti) + "]";
            if (!tj.is_object()) {
                faults.push_back(tw + ": not an object");
                continue;
            }
            AnimTrack track;
            // A missing or non-string "object" is no fault: the path stays empty and the track
            // moves the root.
            if (auto o = tj.find("object"); o != tj.end() && o->is_string())
                track.ObjectPath = o->get<std::string>();
            auto p = tj.find("property");
            bool known = false;
            if (p != tj.end() && p->is_string()) {
                for (const auto& e : kProps) {
                    if (p->get_ref<const std::string&>() == e.Name) {
                        track.Property = e.P;
                        known = true;
                    }
                }
            }
            if (!known) {
                faults.push_back(tw + ": unknown \"property\"");
                continue;
            }
            auto keys = tj.find("keys");
            if (keys == tj.end() || !keys->is_array()) {
                faults.push_back(tw + ": no \"keys\"");
                continue;
            }
            int channels = track.Channels();
            for (size_t ki = 0; ki < keys->size(); ++ki) {
                const Json& kj = (*keys)[ki];
                std::string kw = tw + ".keys[" + std::to_string(ki) + "]";
                AnimKey key;
                // A key that is not an object gets end() for both, so the test below stops before
                // it reads through either iterator.
                auto t = kj.is_object() ? kj.find("t") : kj.end();
                auto v = kj.is_object() ? kj.find("v") : kj.end();
                if (t == kj.end() || !t->is_number() || v == kj.end()) {
                    faults.push_back(kw + ": a key needs \"t\" and \"v\"");
                    continue;
                }
                key.Time = std::max(0.0f, t->get<float>());
                bool ok = true;
                // A bare number fills the first channel, or all three for a scale: 2 means [2, 2,
                // 2].
                if (v->is_number()) {
                    key.Value[0] = v->get<float>();
                    if (track.Property == AnimProperty::Scale) key.Value[1] = key.Value[2] = key.Value[0];
                } else if (v->is_array() && static_cast<int>(v->size()) >= std::min(channels, 2) &&
                           static_cast<int>(v->size()) <= channels) {
                    // The list has 2 or 3 entries for position, rotation and scale, 2 to 4 for a
                    // colour and exactly 1 for alpha. Channels left out keep AnimKey's defaults,
                    // so the colour [1, 0, 0] has an alpha of 1.
                    for (size_t c = 0; c < v->size(); ++c) {
                        if (!(*v)[c].is_number())
                            ok = false;
                        else
                            key.Value[c] = (*v)[c].get<float>();
                    }
                } else {
                    ok = false;
                }
                if (!ok) {
                    faults.push_back(kw + ": bad \"v\"");
                    continue;
                }
                // An unknown ease costs only the ease: the key is kept and stays linear.
                if (auto e = kj.find("ease"); e != kj.end()) {
                    if (auto ease = EaseFromJson(*e)) {
                        key.EaseIn = *ease;
                    } else {
                        faults.push_back(kw + ": unknown \"ease\"");
                    }
                }
                lastKey = std::max(lastKey, key.Time);
                track.Keys.push_back(key);
            }
            // Stable, so keys sharing a time keep their order in the file; two keys at 0.5 make
            // the value jump there from the first to the second.
            std::stable_sort(track.Keys.begin(), track.Keys.end(),
                             [](const AnimKey& a, const AnimKey& b) { return a.Time < b.Time; });
            clip.Tracks.push_back(std::move(track));
        }
    }
    // Applies when the duration was missing, not a number, zero or negative. lastKey spans the
    // accepted keys of all tracks and is 0 when there are none.
    if (clip.Duration <= 0.0f) clip.Duration = lastKey;
    return clip;
}

// Writes the resolved duration, so a clip that took its length from its last key is saved with
// that number.
Json AnimationClip::ToJson() const {
    Json j = Json::object();
    j["name"] = Name;
    j["duration"] = Duration;
    Json tracks = Json::array();
    for (const auto& t : Tracks) {
        Json tj = Json::object();
        tj["object"] = t.ObjectPath;
        tj["property"] = kProps[static_cast<int>(t.Property)].Name;
        Json keys = Json::array();
        for (const auto& k : t.Keys) {
            Json kj = Json::object();
            kj["t"] = k.Time;
            Json v = Json::array();
            // Only the channels in use go out; alpha becomes a list of one number, which FromJson
            // accepts.
            for (int c = 0; c < t.Channels(); ++c) v.push_back(k.Value[c]);
            kj["v"] = std::move(v);
            // Linear is what a key gets without an "ease", so it can be left out.
            if (k.EaseIn != Ease::Linear) kj["ease"] = EaseName(k.EaseIn);
            keys.push_back(std::move(kj));
        }
        tj["keys"] = std::move(keys);
        tracks.push_back(std::move(tj));
    }
    j["tracks"] = std::move(tracks);
    return j;
}

}  // namespace engine
