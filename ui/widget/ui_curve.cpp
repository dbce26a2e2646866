/*
 * Samples keyframed curves and converts them to and from prefab JSON. Evaluate finds the two keys
 * around a time and blends their values and tangents, which needs keys in time order; the curve
 * reader enforces that order. The named-curve reader and writer hand the key list to the plain
 * curve ones. Both readers fill a local first, so rejected JSON leaves the output untouched.
 */
#include "ui/widget/ui_curve.h"

namespace ui {

float UICurve::Evaluate(float time) const {
    if (Keys.empty()) return 0.0f;
    if (time <= Keys.front().Time) return Keys.front().Value;
    if (time >= Keys.back().Time) return Keys.back().Value;
    // Time lies between the first and last key here, so the scan stops at the first key at or
    // after it: keys at 0, 0.1 and 0.2 with time 0.15 give i = 2.
    size_t i = 1;
    while (i < Keys.size() && Keys[i].Time < time) ++i;
    const UICurveKey& a = Keys[i - 1];
    const UICurveKey& b = Keys[i];
    const float span = b.Time - a.Time;
    if (span <= 0.0f) return b.Value;
    const float t = (time - a.Time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1;
    const float h10 = t3 - 2 * t2 + t;
    const float h01 = -2 * t3 + 3 * t2;
    const float h11 = t3 - t2;
    // Tangents are slopes per unit of time, so span scales them to the segment. With flat keys [0,
    // 1] and [0.1, 0.9], time 0.025 gives t = 0.25, weights 0.84375 and 0.15625, and the value
    // 0.984375.
    return h00 * a.Value + h10 * span * a.OutTangent + h01 * b.Value + h11 * span * b.InTangent;
}

}  // namespace ui

namespace engine::prefab {

bool PrefabValue<ui::UICurve>::Read(const Json& j, ui::UICurve& out, PrefabReadContext&) {
    if (!j.is_array()) return false;
    std::vector<ui::UICurveKey> keys;
    for (const auto& k : j) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return false;
        for (const auto& n : k) {
            if (!n.is_number()) return false;
        }
        ui::UICurveKey key;
        key.Time = k[0].get<float>();
        key.Value = k[1].get<float>();
        if (k.size() == 4) {
            key.InTangent = k[2].get<float>();
            key.OutTangent = k[3].get<float>();
        }
        // Equal times pass and make a jump: at that time the earlier key's value holds, just after
        // it the later one's.
        if (!keys.empty() && key.Time < keys.back().Time) return false;  // keys must run forward
        keys.push_back(key);
    }
    out.Keys = std::move(keys);
    return true;
}

Json PrefabValue<ui::UICurve>::Write(const ui::UICurve& v, PrefabWriteContext&) {
    Json arr = Json::array();
    for (const auto& k : v.Keys) arr.push_back(Json::array({k.Time, k.Value, k.InTangent, k.OutTangent}));
    return arr;
}

bool PrefabValue<ui::UINamedCurve>::Read(const Json& j, ui::UINamedCurve& out, PrefabReadContext& ctx) {
    if (!j.is_object() || !j.contains("Name") || !j["Name"].is_string() || !j.contains("Keys")) return false;
    ui::UINamedCurve named;
    named.Name = j["Name"].get<std::string>();
    if (!PrefabValue<ui::UICurve>::Read(j["Keys"], named.Curve, ctx)) return false;
    out = std::move(named);
    return true;
}

Json PrefabValue<ui::UINamedCurve>::Write(const ui::UINamedCurve& v, PrefabWriteContext& ctx) {
    return Json{{"Name", v.Name}, {"Keys", PrefabValue<ui::UICurve>::Write(v.Curve, ctx)}};
}

}  // namespace engine::prefab
