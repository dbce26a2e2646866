#include "engine/core/json_record.h"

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

}  // namespace engine::json
