#pragma once
// A keyframed curve of one value over time: cubic Hermite between keys, held flat before the
// first and after the last. Button presses and click tweens scale by one. In a prefab file a
// curve is a list of keys [time, value] or [time, value, inTangent, outTangent]; keys without
// tangents are flat there, which gives a smooth ease in and out around each key.

#include <string>
#include <vector>

#include "engine/prefab/prefab_value.h"

namespace ui {

struct UICurveKey {
    float Time = 0;
    float Value = 0;
    float InTangent = 0;
    float OutTangent = 0;
};

class UICurve {
public:
    std::vector<UICurveKey> Keys;

    int KeyCount() const { return static_cast<int>(Keys.size()); }
    float LastKeyTime() const { return Keys.empty() ? 0.0f : Keys.back().Time; }
    float Evaluate(float time) const;
};

struct UINamedCurve {
    std::string Name;
    UICurve Curve;
};

}  // namespace ui

namespace engine::prefab {

template <>
struct PrefabValue<ui::UICurve> {
    static bool Read(const Json& j, ui::UICurve& out, PrefabReadContext& ctx);
    static Json Write(const ui::UICurve& v, PrefabWriteContext& ctx);
};

// {"Name": "Normal", "Keys": [[0, 1], [0.1, 0.9], [0.2, 1]]}
template <>
struct PrefabValue<ui::UINamedCurve> {
    static bool Read(const Json& j, ui::UINamedCurve& out, PrefabReadContext& ctx);
    static Json Write(const ui::UINamedCurve& v, PrefabWriteContext& ctx);
};

}  // namespace engine::prefab
