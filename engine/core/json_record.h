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
// unknown keys are ignored. Two modes (see ReadMode): FromJson reads local files leniently, a
// value that does not fit leaving its field alone; FromJsonStrict reads outside input and
// fails on any such value. Whole-number fields never take a decimal, and no number is wrapped
// into a narrower field.
// Stored files that must stay small or keep old keys name each field's JSON key apart from its
// member (the member reads well in code, the key stays as files have it):
//
//   struct StateItem {
//       int PropId = 0;
//       int64_t Num = 0;
//       MT_RECORD_AS(StateItem, (PropId, "p"), (Num, "n"));
//   };

#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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
#define MT_JSON_VISIT_KEYED(pair) MT_JSON_VISIT_KEYED_I pair
#define MT_JSON_VISIT_KEYED_I(field, key) visit(key, &MtSelf::field);

// Lists the serialized fields of a record, in declaration order.
#define MT_RECORD(Type, ...)                             \
    using MtSelf = Type;                                 \
    template <class MtVisitor>                           \
    static void MtVisitFields(MtVisitor&& visit) {       \
        MT_JSON_FOR_EACH(MT_JSON_VISIT_ONE, __VA_ARGS__) \
    }                                                    \
    static constexpr bool MtIsRecord = true

// Lists the serialized fields as (member, "key") pairs, in declaration order.
#define MT_RECORD_AS(Type, ...)                            \
    using MtSelf = Type;                                   \
    template <class MtVisitor>                             \
    static void MtVisitFields(MtVisitor&& visit) {         \
        MT_JSON_FOR_EACH(MT_JSON_VISIT_KEYED, __VA_ARGS__) \
    }                                                      \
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

// ---- reading ----------------------------------------------------------------------------

// How a read treats a present value that does not fit its field.
enum class ReadMode {
    // Local files (tables, snapshots, settings): the field keeps its default and the read goes on.
    // A number out of the field's range or a decimal for a whole-number field also writes an
    // error line; a value of the wrong JSON type is skipped quietly.
    Lenient,
    // Outside input (requests from the network): any such value fails the whole read.
    Strict,
};

// The state of one read. After a strict read, Failed tells whether a value did not fit and
// Error names the first one.
struct ReadContext {
    ReadMode Mode = ReadMode::Lenient;
    bool Failed = false;
    std::string Error;
};

// A value of `field` did not fit: a strict read fails, a lenient one writes the error line when
// `logLenient` is set. Returns false, so a reader can `return Reject(...)`.
bool Reject(ReadContext& ctx, const char* field, const Json& value, const char* why, bool logLenient);

template <class T>
bool FromJsonValue(const Json& j, T& out, ReadContext& ctx, const char* field = "");

template <class T>
bool ReadRecord(const Json& j, T& record, ReadContext& ctx, const char* field = "") {
    if (!j.is_object()) return Reject(ctx, field, j, "is not an object", false);
    T::MtVisitFields([&](const char* name, auto member) {
        if (ctx.Failed) return;
        auto it = j.find(name);
        if (it == j.end()) return;
        FromJsonValue(*it, record.*member, ctx, name);
    });
    return !ctx.Failed;
}

// Whole numbers only: a decimal or a value beyond T's range is refused, never wrapped or cut.
template <class T>
bool ReadInteger(const Json& j, T& out, ReadContext& ctx, const char* field) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (!std::in_range<T>(v)) return Reject(ctx, field, j, "is out of range", true);
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (!std::in_range<T>(v)) return Reject(ctx, field, j, "is out of range", true);
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_float()) return Reject(ctx, field, j, "is not a whole number", true);
    return Reject(ctx, field, j, "is not a number", false);
}

template <class T>
bool FromJsonValue(const Json& j, T& out, ReadContext& ctx, const char* field) {
    if constexpr (IsRecord<T>::value) {
        return ReadRecord(j, out, ctx, field);
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!FromJsonValue(j, v, ctx, field)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return Reject(ctx, field, j, "is not a list", false);
        T result;
        result.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type v{};
            FromJsonValue(e, v, ctx, field);  // lenient: an element that does not fit stays default
            if (ctx.Failed) return false;
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return Reject(ctx, field, j, "is not an object", false);
        T result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type v{};
            FromJsonValue(it.value(), v, ctx, field);
            if (ctx.Failed) return false;
            result.emplace(it.key(), std::move(v));
        }
        out = std::move(result);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return Reject(ctx, field, j, "is not true or false", false);
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> v{};
        if (!ReadInteger(j, v, ctx, field)) return false;
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out, ctx, field);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return Reject(ctx, field, j, "is not a number", false);
        const auto v = j.get<double>();
        // A double beyond a float's range has no float value (converting it is undefined).
        if (v > static_cast<double>(std::numeric_limits<T>::max()) ||
            v < static_cast<double>(std::numeric_limits<T>::lowest()))
            return Reject(ctx, field, j, "is out of range", true);
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return Reject(ctx, field, j, "is not a text", false);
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

// Lenient read of an already parsed value (local files).
template <class T>
bool FromJsonValue(const Json& j, T& out) {
    ReadContext ctx;
    return FromJsonValue(j, out, ctx);
}

// Strict read of an already parsed value (outside input). On failure `out` is left as it was
// and `error`, when given, names the value that did not fit.
template <class T>
bool FromJsonValueStrict(const Json& j, T& out, std::string* error = nullptr) {
    ReadContext ctx;
    ctx.Mode = ReadMode::Strict;
    T result = out;
    if (!FromJsonValue(j, result, ctx) || ctx.Failed) {
        if (error != nullptr) *error = ctx.Error;
        return false;
    }
    out = std::move(result);
    return true;
}

// ---- text entry points -----------------------------------------------------------------

// Parses JSON text; nullopt for empty or damaged text. Never throws.
std::optional<Json> Parse(std::string_view text);

// ---- writing text straight -------------------------------------------------------------

// Whether a byte is written as it is between quotes: printable ASCII but the quote and the
// backslash.
constexpr bool IsPlainByte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The pieces of compact text, each exactly as Json::dump writes it (replacing invalid UTF-8).
void AppendText(std::string& out, std::string_view text);
// A member's key and its colon, after a comma unless it is the first.
void AppendKey(std::string& out, std::string_view key, bool first);
void AppendInteger(std::string& out, std::int64_t v);
void AppendUnsigned(std::string& out, std::uint64_t v);
void AppendDump(std::string& out, const Json& value);

// A record's key as its field list spells it, a literal: its length is known when compiled, so
// the comma, the key, its quotes and the colon go in with one small copy.
template <size_t N>
void AppendKey(std::string& out, const char (&key)[N], bool first) {
    constexpr size_t kLength = N - 1;
    for (size_t i = 0; i < kLength; ++i) {
        if (!IsPlainByte(static_cast<unsigned char>(key[i])))
            return AppendKey(out, std::string_view(key, kLength), first);
    }
    char piece[kLength + 4];
    piece[0] = ',';
    piece[1] = '"';
    for (size_t i = 0; i < kLength; ++i) piece[2 + i] = key[i];
    piece[kLength + 2] = '"';
    piece[kLength + 3] = ':';
    out.append(piece + (first ? 1 : 0), kLength + (first ? 3 : 4));
}

template <class T>
struct IsCharacter : std::bool_constant<std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                                        std::is_same_v<T, unsigned char> || std::is_same_v<T, char8_t>> {};

// Appends the compact text of a value without building its Json tree first: the same bytes as
// ToJsonValue(value).dump() (fields in declaration order, an empty std::optional field left out),
// for a fraction of the allocations.
template <class T>
void AppendJson(std::string& out, const T& value) {
    if constexpr (IsRecord<T>::value) {
        out += '{';
        bool first = true;
        T::MtVisitFields([&](const auto& name, auto member) {
            const auto& field = value.*member;
            using F = std::decay_t<decltype(field)>;
            if constexpr (IsOptional<F>::value) {
                if (!field.has_value()) return;
            }
            AppendKey(out, name, first);
            first = false;
            AppendJson(out, field);
        });
        out += '}';
    } else if constexpr (IsOptional<T>::value) {
        if (value.has_value()) {
            AppendJson(out, *value);
        } else {
            out += "null";
        }
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& v : value) {
            if (!first) out += ',';
            first = false;
            AppendJson(out, v);
        }
        out += ']';
    } else if constexpr (IsStringMap<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : value) {
            AppendKey(out, k, first);
            first = false;
            AppendJson(out, v);
        }
        out += '}';
    } else if constexpr (std::is_enum_v<T>) {
        AppendJson(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (IsCharacter<T>::value) {
        AppendDump(out, Json(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        AppendInteger(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        AppendUnsigned(out, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendText(out, value);
    } else if constexpr (std::is_same_v<T, Json>) {
        AppendDump(out, value);
    } else {
        // Decimals and anything rarer: Json's own number format.
        AppendDump(out, Json(value));
    }
}

// Room taken at once for a record's text: most answers fit, longer ones grow from there.
inline constexpr size_t kToJsonReserve = 512;

// Compact JSON text of a record (no spaces, no line breaks), fields in declaration order.
template <class T>
std::string ToJson(const T& value) {
    std::string out;
    out.reserve(kToJsonReserve);
    AppendJson(out, value);
    return out;
}

// Lenient read of text (local files): overwrites the fields of `out` that the text holds.
// False when the text is not JSON or not of the record's shape; `out` is then left as it was.
template <class T>
bool FromJson(std::string_view text, T& out) {
    auto j = Parse(text);
    if (!j) return false;
    if constexpr (IsRecord<T>::value) {
        if (!j->is_object()) return false;
    }
    return FromJsonValue(*j, out);
}

// Strict read of text (outside input): false, with `out` unchanged, when the text is not JSON,
// not of the record's shape, or holds a value that does not fit its field.
template <class T>
bool FromJsonStrict(std::string_view text, T& out, std::string* error = nullptr) {
    auto j = Parse(text);
    if (!j) {
        if (error != nullptr) *error = "not JSON";
        return false;
    }
    return FromJsonValueStrict(*j, out, error);
}

}  // namespace engine::json
