/*
 * Builds the whole file in a string: a 44-byte header, then one 16-bit value per sample. U16 and
 * U32 shift bytes out lowest first, so the result does not depend on the machine's byte order.
 */
#include "tools/sfxgen/wav_writer.h"

#include <cstdint>

namespace sfx {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kMono = 1;
constexpr uint16_t kBits = 16;
constexpr double kFullScale = 32767.0;

void U32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void U16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFFu));
    s.push_back(static_cast<char>(v >> 8));
}

int16_t Quantise(float v) {
    double x = v < -1.0f ? -1.0 : (v > 1.0f ? 1.0 : static_cast<double>(v));
    x *= kFullScale;
    // Rounds the magnitude, so both signs behave alike: 0.5 becomes 16384 and -0.5 becomes -16384,
    // with -32767 the lowest value.
    return static_cast<int16_t>(x >= 0.0 ? static_cast<int>(x + 0.5) : -static_cast<int>(-x + 0.5));
}

}  // namespace

std::string EncodeWav16(const std::vector<float>& samples, int rate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts the bytes after this field, 44 - 8 plus the data: 100 samples give 236.
    U32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    U32(out, 16);
    U16(out, kPcm);
    U16(out, kMono);
    U32(out, static_cast<uint32_t>(rate));
    U32(out, static_cast<uint32_t>(rate) * kMono * kBits / 8);
    U16(out, kMono * kBits / 8);
    U16(out, kBits);
    out += "data";
    U32(out, dataBytes);
    for (float v : samples) U16(out, static_cast<uint16_t>(Quantise(v)));
    return out;
}

}  // namespace sfx
