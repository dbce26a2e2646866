#include "server/token_util.h"

#include <openssl/evp.h>
#include <sys/random.h>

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
    // The kernel's generator, straight: about half of what the library's costs a call, and a
    // login makes its token inside its write.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return {};
    return Hex(bytes, sizeof bytes);
}

std::string TokenUtil::HashToken(std::string_view token) {
    // Fetched once: a digest named for each call is looked up among the providers every time.
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    const EVP_MD* md = fetched ? fetched : EVP_sha256();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &len, md, nullptr) != 1) return {};
    return Hex(digest, len);
}

}  // namespace server
