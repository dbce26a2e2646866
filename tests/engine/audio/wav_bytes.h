/*
 * Builds a whole WAV file in memory. The samples are encoded first, because the header has to
 * state their size in bytes, and a 44-byte header is then put in front of them. Numbers go out low
 * byte first, as RIFF requires, whatever the host's byte order.
 */
#pragma once
// RIFF WAVE bytes for tests: PCM or float samples as given, no checks.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audiotest {

inline void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// values in -1..1, written with `bits` per sample (8, 16, 24 PCM; 32 float).
inline std::string WavBytes(const std::vector<float>& values, int rate, int channels, int bits) {
    std::string data;
    for (float v : values) {
        switch (bits) {
            case 8:
                // 8-bit WAV samples are unsigned around 128: 0.5 becomes 128 + 63 = 191.
                data.push_back(static_cast<char>(static_cast<uint8_t>(128 + static_cast<int>(v * 127))));
                break;
            case 16:
                PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
                break;
            case 24: {
                // Scaled to the largest 24-bit value, of which the three low bytes are written.
                auto i = static_cast<int32_t>(v * 8388607);
                for (int b = 0; b < 3; ++b) data.push_back(static_cast<char>((i >> (8 * b)) & 0xFF));
                break;
            }
            default: {
                uint32_t raw;
                std::memcpy(&raw, &v, sizeof raw);
                PutU32(data, raw);
            }
        }
    }
    std::string out = "RIFF";
    // The size leaves out the first 8 bytes, so it counts 36 of the 44 header bytes.
    PutU32(out, static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    PutU32(out, 16);
    // Format 3 is IEEE float, 1 is PCM.
    PutU16(out, bits == 32 ? 3 : 1);
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(rate));
    PutU32(out, static_cast<uint32_t>(rate * channels * bits / 8));
    PutU16(out, static_cast<uint16_t>(channels * bits / 8));
    PutU16(out, static_cast<uint16_t>(bits));
    out += "data";
    PutU32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

}  // namespace audiotest
