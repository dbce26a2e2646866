#pragma once
// Presence and type checks of a request body's members, made before the body is read into
// its record (the record reader leaves a field of the wrong type at its default).

#include "engine/core/json_record.h"

namespace server {

inline bool HasInt(const engine::json::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer();
}

inline bool HasString(const engine::json::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string();
}

}  // namespace server
