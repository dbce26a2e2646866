#pragma once
// The request envelope and its signature, as the client writes them and the server checks them.
//
//   body    = the record's compact JSON with "timestamp" and "package" put first
//   x-token = lower-case hex MD5 of (body + signing key + timestamp digits)

#include <cstdint>
#include <string>
#include <string_view>

namespace protocol {

class NetSign {
public:
    // The signing key both the client build and the server use unless a setting replaces it.
    static constexpr std::string_view S_DefaultSigningKey = "Mt7q2Wk9Rz4Lc8Vn3Hp6Xs1Bd5Gf0Jy2";

    // The body of a request whose record serialises to recordJson: the members "timestamp"
    // (ts as a 32-bit integer) and "package" come first, then "request_id" when one is given,
    // then the record's members unchanged. A state change carries its idempotency key there, so
    // two equal changes sent in the same second have different bodies and signatures: the
    // server tells them from a replay of one.
    static std::string BuildBody(std::string_view recordJson, int64_t ts, std::string_view package,
                                 std::string_view requestId = {});
    // The body of a request without a record: only the "package" member.
    static std::string EmptyParam(std::string_view package);
    // The x-token of a body signed at time ts (the 64-bit time in plain digits).
    static std::string CreateToken(std::string_view para, int64_t ts, std::string_view signingKey);
    // The time a body was signed at, from its "timestamp" member: the body holds the time cut
    // to 32 bits while the signature has all 64, so this is the 64-bit time nearest now with
    // the same low 32 bits (the same number until 2038).
    static int64_t SignedTime(int64_t bodyTimestamp, int64_t now);
    // True when xtoken is the signature of body at ts; compares without early exit.
    static bool Verify(std::string_view body, int64_t ts, std::string_view signingKey,
                       std::string_view xtoken);
};

}  // namespace protocol
