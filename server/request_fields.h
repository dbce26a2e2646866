#pragma once
// Reading a request body into its record: strictly, since it is outside input. A member of the
// wrong type, a decimal for a whole number or a value beyond the field's range (a count beyond
// 32 bits) refuses the request with code 101 before any rule looks at it.

#include <string>

#include "engine/core/json_record.h"
#include "protocol/net_code.h"
#include "server/rule_answer.h"

namespace server {

inline bool HasInt(const engine::json::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer();
}

inline bool HasString(const engine::json::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string();
}

// Code 0 when the body reads into `req`; else a refusal naming the field (never its value:
// bodies stay out of the log).
template <class Req>
RuleAnswer ReadRequest(const engine::json::Json& body, Req& req) {
    std::string error;
    if (engine::json::FromJsonValueStrict(body, req, &error)) return RuleAnswer{};
    // "field 'name': <value> why" -> "field 'name' why"
    const size_t nameEnd = error.find("': ");
    const size_t whyAt = error.rfind(" is ");
    if (nameEnd != std::string::npos && whyAt != std::string::npos && whyAt > nameEnd)
        error = error.substr(0, nameEnd + 1) + error.substr(whyAt);
    return Refuse(protocol::NetCode::BadRequest, "malformed request: " + error);
}

}  // namespace server
