/*
 * Builds request bodies as text and signs them with an MD5 over body, key and time. The signature
 * covers exact bytes, so the body sent must be the very string that was signed. To check one,
 * SignedTime first restores the full time, then Verify computes the token again and compares.
 */
#include "protocol/net_sign.h"

#include "engine/core/json_record.h"
#include "engine/core/md5.h"

namespace protocol {

std::string NetSign::BuildBody(std::string_view recordJson, int64_t ts, std::string_view package,
                               std::string_view requestId) {
    std::string head = "{\"timestamp\":" + std::to_string(static_cast<int32_t>(ts)) +
                       ",\"package\":" + engine::json::Json(std::string(package)).dump();
    if (!requestId.empty()) head += ",\"request_id\":" + engine::json::Json(std::string(requestId)).dump();
    if (recordJson.size() < 2 || recordJson.front() != '{') return head + "}";
    // An empty record has no members to append; joining it would leave a comma before the closing
    // brace.
    if (recordJson == "{}") return head + "}";
    head += ',';
    // Without its opening brace the record continues the head, and its own last brace closes the
    // body.
    head.append(recordJson.substr(1));
    return head;
}

std::string NetSign::EmptyParam(std::string_view package) {
    return "{\"package\":" + engine::json::Json(std::string(package)).dump() + "}";
}

std::string NetSign::CreateToken(std::string_view para, int64_t ts, std::string_view signingKey) {
    std::string input;
    input.reserve(para.size() + signingKey.size() + 24);
    input.append(para);
    input.append(signingKey);
    // The time is unsigned in the signature: no sign even for a (nonsensical) negative value.
    input += std::to_string(ts < 0 ? static_cast<uint64_t>(-(ts + 1)) + 1u : static_cast<uint64_t>(ts));
    return engine::Md5Hex(input);
}

int64_t NetSign::SignedTime(int64_t bodyTimestamp, int64_t now) {
    // The unsigned difference wraps, and read as signed it is the shortest distance from now. With
    // now 2147483650 and a body time of -2147483647 it is -1, giving 2147483649.
    const uint32_t offset = static_cast<uint32_t>(bodyTimestamp) - static_cast<uint32_t>(now);
    return now + static_cast<int32_t>(offset);
}

bool NetSign::Verify(std::string_view body, int64_t ts, std::string_view signingKey,
                     std::string_view xtoken) {
    const std::string expected = CreateToken(body, ts, signingKey);
    // Equal lengths keep xtoken[i] in range below.
    if (xtoken.size() != expected.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(xtoken[i]);
        if (c >= 'A' && c <= 'F') c = static_cast<unsigned char>(c - 'A' + 'a');
        diff |= c ^ static_cast<unsigned char>(expected[i]);
    }
    return diff == 0;
}

}  // namespace protocol
