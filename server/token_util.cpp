/*
 * Draws tokens from OpenSSL's random generator and hashes them with SHA-256, both written as hex;
 * an empty string reports failure.
 */
#include "server/token_util.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace server {

namespace {
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}
}  // namespace

std::string TokenUtil::NewToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return Hex(bytes, sizeof bytes);
}

std::string TokenUtil::HashToken(std::string_view token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The token's text is hashed, not the bytes it encodes, so another letter case gives another
    // hash.
    if (EVP_Digest(token.data(), token.size(), digest, &len, EVP_sha256(), nullptr) != 1) return {};
    return Hex(digest, len);
}

}  // namespace server
