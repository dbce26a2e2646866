#pragma once
// Login tokens: random, handed to the client once, stored only as their SHA-256.

#include <string>
#include <string_view>

namespace server {

class TokenUtil {
public:
    // 32 random bytes as 64 lower-case hex digits; empty when the system has no randomness.
    static std::string NewToken();
    static std::string HashToken(std::string_view token);
};

}  // namespace server
