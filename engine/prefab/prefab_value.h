#pragma once
// How property values look in a prefab file. Numbers, booleans and strings are themselves;
// vectors are arrays [x, y(, z)]; colours are "#RRGGBB" / "#RRGGBBAA" or [r, g, b(, a)] in 0..1;
// rectangles are [x, y, width, height]; enums are their integer value; lists are arrays.
// References to objects and components of the same prefab are
//   {"object": "Panel/BtnClose", "component": "Image"}
// where the object path is relative to the prefab root ("" is the root itself) and the
// component is a registered kind name; they are resolved once the whole hierarchy exists.

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/core/math.h"
#include "engine/scene/game_object.h"

namespace engine::prefab {

using Json = engine::json::Json;

class PrefabReadContext;
class PrefabWriteContext;

// Specialised per value type: Read returns false (and leaves the value alone) on a wrong shape.
template <class T, class = void>
struct PrefabValue;

template <>
struct PrefabValue<bool> {
    static bool Read(const Json& j, bool& out, PrefabReadContext&) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    }
    static Json Write(const bool& v, PrefabWriteContext&) { return v; }
};

template <class T>
struct PrefabValue<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& out, PrefabReadContext&) {
        if constexpr (std::is_integral_v<T>) {
            // Whole numbers only, and only those the field can hold.
            if (j.is_number_unsigned()) {
                auto v = j.get<unsigned long long>();
                if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
                out = static_cast<T>(v);
                return true;
            }
            if (!j.is_number_integer()) return false;
            auto v = j.get<long long>();
            if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<unsigned long long>(v) >
                              static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
                return false;
            }
            out = static_cast<T>(v);
            return true;
        } else {
            if (!j.is_number()) return false;
            out = j.get<T>();
            return true;
        }
    }
    static Json Write(const T& v, PrefabWriteContext&) { return v; }
};

template <class T>
struct PrefabValue<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Json& j, T& out, PrefabReadContext& ctx) {
        std::underlying_type_t<T> v{};
        if (!PrefabValue<std::underlying_type_t<T>>::Read(j, v, ctx)) return false;
        out = static_cast<T>(v);
        return true;
    }
    static Json Write(const T& v, PrefabWriteContext&) { return static_cast<int>(v); }
};

template <>
struct PrefabValue<std::string> {
    static bool Read(const Json& j, std::string& out, PrefabReadContext&) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v, PrefabWriteContext&) { return v; }
};

namespace detail {
inline bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    for (const auto& e : j) {
        if (!e.is_number()) return false;
    }
    for (size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
    return true;
}
}  // namespace detail

template <>
struct PrefabValue<Vector2> {
    static bool Read(const Json& j, Vector2& out, PrefabReadContext&) {
        float v[2] = {0, 0};
        if (!detail::ReadFloats(j, v, 2, 2)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static Json Write(const Vector2& v, PrefabWriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct PrefabValue<Vector3> {
    // [x, y] leaves z at 0.
    static bool Read(const Json& j, Vector3& out, PrefabReadContext&) {
        float v[3] = {0, 0, 0};
        if (!detail::ReadFloats(j, v, 2, 3)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static Json Write(const Vector3& v, PrefabWriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct PrefabValue<Rect> {
    static bool Read(const Json& j, Rect& out, PrefabReadContext&) {
        float v[4] = {0, 0, 0, 0};
        if (!detail::ReadFloats(j, v, 4, 4)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static Json Write(const Rect& r, PrefabWriteContext&) {
        return Json::array({r.x, r.y, r.width, r.height});
    }
};

// "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool ParseHexColor(std::string_view text, Color& out);

template <>
struct PrefabValue<Color> {
    static bool Read(const Json& j, Color& out, PrefabReadContext&) {
        if (j.is_string()) return ParseHexColor(j.get_ref<const std::string&>(), out);
        float v[4] = {1, 1, 1, 1};
        if (!detail::ReadFloats(j, v, 3, 4)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    // Arrays keep every colour exact through a round trip; hand-written files may use hex.
    static Json Write(const Color& c, PrefabWriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class T>
struct PrefabValue<std::vector<T>> {
    // Elements of the wrong shape are skipped; the list itself is still read.
    static bool Read(const Json& j, std::vector<T>& out, PrefabReadContext& ctx) {
        if (!j.is_array()) return false;
        out.clear();
        out.reserve(j.size());
        bool allGood = true;
        for (const auto& e : j) {
            out.emplace_back();
            if (!PrefabValue<T>::Read(e, out.back(), ctx)) allGood = false;
        }
        return allGood;
    }
    static Json Write(const std::vector<T>& v, PrefabWriteContext& ctx) {
        Json arr = Json::array();
        for (const auto& e : v) arr.push_back(PrefabValue<T>::Write(e, ctx));
        return arr;
    }
};

}  // namespace engine::prefab
