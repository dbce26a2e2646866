#include "engine/core/json_record.h"

#include <charconv>
#include <cstring>

#include "engine/core/console.h"

namespace engine::json {

std::optional<Json> Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // A UTF-8 byte-order mark is tolerated on input; we never write one.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text.remove_prefix(3);
    }
    Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

namespace {

bool AllPlain(std::string_view text) {
    for (const char c : text) {
        if (!IsPlainByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Makes room for n more bytes at the end of `out` and answers where they start.
char* Grow(std::string& out, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    return out.data() + at;
}

}  // namespace

void AppendText(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (AllPlain(text)) {
        char* p = Grow(out, text.size() + 2);
        *p++ = '"';
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = '"';
        return;
    }
    for (const char c : text) {
        // Beyond ASCII Json's own writer decides, so invalid UTF-8 is replaced just as it does.
        if (static_cast<unsigned char>(c) >= 0x80) return AppendDump(out, Json(std::string(text)));
    }
    out += '"';
    size_t plain = 0;  // the first byte not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsPlainByte(c)) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void AppendKey(std::string& out, std::string_view key, bool first) {
    if (!AllPlain(key)) {
        if (!first) out += ',';
        AppendText(out, key);
        out += ':';
        return;
    }
    char* p = Grow(out, key.size() + (first ? 3 : 4));
    if (!first) *p++ = ',';
    *p++ = '"';
    std::memcpy(p, key.data(), key.size());
    p += key.size();
    *p++ = '"';
    *p = ':';
}

void AppendInteger(std::string& out, std::int64_t v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

void AppendUnsigned(std::string& out, std::uint64_t v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

void AppendDump(std::string& out, const Json& value) {
    out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Enough of a value to recognise it in a log line; outside input may be long.
std::string Shown(const Json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

}  // namespace

bool Reject(ReadContext& ctx, const char* field, const Json& value, const char* why, bool logLenient) {
    if (ctx.Mode == ReadMode::Strict) {
        if (!ctx.Failed) {
            ctx.Failed = true;
            ctx.Error = std::string("field '") + field + "': " + Shown(value) + " " + why;
        }
    } else if (logLenient) {
        Console::Error(std::string("json field '") + field + "': " + Shown(value) + " " + why +
                       ", the default is kept");
    }
    return false;
}

}  // namespace engine::json
