#include "engine/core/json_record.h"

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
