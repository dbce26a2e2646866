/*
 * Turns the bytes of a RIFF/WAVE file into a clip of float samples. DecodeWav walks the chunks,
 * noting the format fields and a view of the sample data, and converts only after the walk, so the
 * two may come in either order and other chunks are skipped. U16, U32 and SampleAt do not check
 * their offsets; DecodeWav makes sure the bytes are there.
 */
#include "engine/audio/wav_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 2;

// Each byte passes through unsigned char, since a signed char of 0x80 or more would spread its
// sign over the higher bits. The bytes 44 AC 00 00 give 44100.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                         << 8);
}

std::shared_ptr<AudioClip> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return nullptr;
}

float SampleAt(std::string_view d, size_t at, uint16_t format, int bits) {
    if (format == kFormatFloat) {
        uint32_t raw = U32(d, at);
        float f;
        // Copies the bit pattern, as a pointer cast would break the aliasing rules. Float samples
        // are passed on as stored, without clamping.
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
            // 0.992.
            return (static_cast<float>(static_cast<unsigned char>(d[at])) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(U16(d, at))) / 32768.0f;
        default: {  // 24
            // The three bytes fill the top of the word so that the shift back by 8 extends the
            // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
            int32_t v =
                static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(d[at])) << 8 |
                                     static_cast<uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16 |
                                     static_cast<uint32_t>(static_cast<unsigned char>(d[at + 2])) << 24);
            return static_cast<float>(v >> 8) / 8388608.0f;
        }
    }
}

}  // namespace

std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string* error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Fail(error, "not a WAVE file");
    uint16_t format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::string_view data;
    bool haveFormat = false;
    bool haveData = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string_view id = bytes.substr(at, 4);
        const uint32_t size = U32(bytes, at + 4);
        const size_t body = at + 8;
        // Compared by subtraction because body + size could wrap with a 32-bit size_t; the loop
        // condition keeps body within the file.
        if (size > bytes.size() - body) return Fail(error, "a chunk runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) return Fail(error, "format chunk too short");
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            // A rate of 2^31 or more turns negative here and is refused with the zero rate below.
            rate = static_cast<int>(U32(bytes, body + 4));
            bits = U16(bytes, body + 14);
            // An extensible header names the real format 24 bytes into the chunk, so two more
            // bytes have to be present.
            if (format == kFormatExtensible && size >= 26) format = U16(bytes, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            data = bytes.substr(body, size);
            haveData = true;
        }
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    if (!haveFormat || !haveData) return Fail(error, "format or data chunk missing");
    // SampleAt relies on this check: its default branch takes any other depth as 24 bits.
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) return Fail(error, "unsupported sample format");
    if (channels < 1 || channels > kMaxChannels || rate <= 0)
        return Fail(error, "unsupported channels or rate");
    const size_t step = static_cast<size_t>(bits / 8);
    // An incomplete sample at the end is dropped: 101 bytes at 16 bits give 50 samples.
    const size_t count = data.size() / step;
    std::vector<float> samples;
    samples.reserve(count);
    for (size_t i = 0; i < count; ++i) samples.push_back(SampleAt(data, i * step, format, bits));
    return std::make_shared<AudioClip>(std::move(name), rate, channels, std::move(samples));
}

}  // namespace engine
