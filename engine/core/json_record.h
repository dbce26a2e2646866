#pragma once
// Plain records with an ordered field list, written as compact JSON in declaration order and
// read back by overwriting defaults. The same records serve snapshots, tables and the wire.
//
//   struct PropItem {
//       int PropId = 0;
//       int Num = 0;
//       MT_RECORD(PropItem, PropId, Num)
//   };
//   struct LoginRsp : NetRsp {
//       std::optional<std::vector<PlayerSourceInfo>> player_sources;  // absent != empty
//       MT_RECORD_DERIVED(LoginRsp, NetRsp, player_sources)
//   };
//
// Writing: every listed field, in order; an empty std::optional is omitted.
// Reading: members present overwrite the field, absent ones keep the constructor value,
// unknown keys are ignored, a member of the wrong JSON type leaves the field alone.
// A field whose name is listed through MT_FIELD_AS(name, "json") uses another JSON key.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine::json {

using Json = nlohmann::ordered_json;

// ---- field list macros -----------------------------------------------------------------

#define MT_JSON_PARENS ()
#define MT_JSON_EXPAND(...) MT_JSON_EXPAND4(MT_JSON_EXPAND4(MT_JSON_EXPAND4(MT_JSON_EXPAND4(__VA_ARGS__))))
#define MT_JSON_EXPAND4(...) MT_JSON_EXPAND3(MT_JSON_EXPAND3(MT_JSON_EXPAND3(MT_JSON_EXPAND3(__VA_ARGS__))))
#define MT_JSON_EXPAND3(...) MT_JSON_EXPAND2(MT_JSON_EXPAND2(MT_JSON_EXPAND2(MT_JSON_EXPAND2(__VA_ARGS__))))
#define MT_JSON_EXPAND2(...) MT_JSON_EXPAND1(MT_JSON_EXPAND1(MT_JSON_EXPAND1(MT_JSON_EXPAND1(__VA_ARGS__))))
#define MT_JSON_EXPAND1(...) __VA_ARGS__
#define MT_JSON_FOR_EACH(macro, ...) __VA_OPT__(MT_JSON_EXPAND(MT_JSON_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define MT_JSON_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(MT_JSON_FOR_EACH_AGAIN MT_JSON_PARENS(macro, __VA_ARGS__))
#define MT_JSON_FOR_EACH_AGAIN() MT_JSON_FOR_EACH_HELPER

#define MT_JSON_VISIT_ONE(field) visit(#field, &MtSelf::field);

// Lists the serialized fields of a record, in declaration order.
#define MT_RECORD(Type, ...)                             \
    using MtSelf = Type;                                 \
    template <class MtVisitor>                           \
    static void MtVisitFields(MtVisitor&& visit) {       \
        MT_JSON_FOR_EACH(MT_JSON_VISIT_ONE, __VA_ARGS__) \
    }                                                    \
    static constexpr bool MtIsRecord = true

// A record that extends another: the base's fields come first.
#define MT_RECORD_DERIVED(Type, Base, ...)               \
    using MtSelf = Type;                                 \
    template <class MtVisitor>                           \
    static void MtVisitFields(MtVisitor&& visit) {       \
        Base::MtVisitFields(visit);                      \
        MT_JSON_FOR_EACH(MT_JSON_VISIT_ONE, __VA_ARGS__) \
    }                                                    \
    static constexpr bool MtIsRecord = true

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::MtIsRecord)>> : std::bool_constant<T::MtIsRecord> {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class V>
struct IsStringMap<std::map<std::string, V>> : std::true_type {};

// ---- writing ---------------------------------------------------------------------------

template <class T>
Json ToJsonValue(const T& value);

template <class T>
void WriteRecord(const T& record, Json& out) {
    out = Json::object();
    T::MtVisitFields([&](const char* name, auto member) {
        const auto& field = record.*member;
        using F = std::decay_t<decltype(field)>;
        if constexpr (IsOptional<F>::value) {
            if (field.has_value()) out[name] = ToJsonValue(*field);
        } else {
            out[name] = ToJsonValue(field);
        }
    });
}

template <class T>
Json ToJsonValue(const T& value) {
    if constexpr (IsRecord<T>::value) {
        Json j;
        WriteRecord(value, j);
        return j;
    } else if constexpr (IsOptional<T>::value) {
        return value.has_value() ? ToJsonValue(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json arr = Json::array();
        for (const auto& v : value) arr.push_back(ToJsonValue(v));
        return arr;
    } else if constexpr (IsStringMap<T>::value) {
        Json obj = Json::object();
        for (const auto& [k, v] : value) obj[k] = ToJsonValue(v);
        return obj;
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else {
        return Json(value);
    }
}

// ---- reading ---------------------------------------------------------------------------

template <class T>
bool FromJsonValue(const Json& j, T& out);

template <class T>
bool ReadRecord(const Json& j, T& record) {
    if (!j.is_object()) return false;
    T::MtVisitFields([&](const char* name, auto member) {
        auto it = j.find(name);
        if (it == j.end()) return;
        auto& field = record.*member;
        FromJsonValue(*it, field);
    });
    return true;
}

template <class T>
bool FromJsonValue(const Json& j, T& out) {
    if constexpr (IsRecord<T>::value) {
        return ReadRecord(j, out);
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!FromJsonValue(j, v)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        T result;
        result.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type v{};
            FromJsonValue(e, v);
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return false;
        T result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type v{};
            FromJsonValue(it.value(), v);
            result.emplace(it.key(), std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_number_integer()) return false;
        out = static_cast<T>(j.get<std::underlying_type_t<T>>());
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_integer()) {
            out = j.get<T>();
            return true;
        }
        if (j.is_number_float()) {
            out = static_cast<T>(j.get<double>());
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        out = j.get<T>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else {
        static_assert(sizeof(T) == 0, "type is not a JSON record field type");
        return false;
    }
}

// ---- text entry points -----------------------------------------------------------------

// Parses JSON text; nullopt for empty or damaged text. Never throws.
std::optional<Json> Parse(std::string_view text);

// Compact JSON text of a record (no spaces, no line breaks), fields in declaration order.
template <class T>
std::string ToJson(const T& value) {
    return ToJsonValue(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Overwrites the fields of `out` that the text holds. False when the text is not JSON or
// not of the record's shape; `out` is then left as it was.
template <class T>
bool FromJson(std::string_view text, T& out) {
    auto j = Parse(text);
    if (!j) return false;
    if constexpr (IsRecord<T>::value) {
        if (!j->is_object()) return false;
    }
    return FromJsonValue(*j, out);
}

}  // namespace engine::json
