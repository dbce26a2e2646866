#pragma once
// Little-endian packing of numbers, strings and dates into byte arrays (the download
// cache's index file and other small binary records). Every call advances the offset past
// what it read or wrote. The caller sizes the array; a call that would run past its end
// writes nothing, reads zero or empty, logs an error and leaves the offset alone, so a
// damaged file cannot take the game down.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"

namespace fw {

class MemoryOperator {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Tick count of the largest representable date (100 ns units since year 1).
    static constexpr std::int64_t kMaxDateTicks = 3155378975999999999LL;

    static void WriteShort(Bytes& data, int& offset, int value);
    static std::int16_t ReadShort(const Bytes& data, int& offset);
    static void WriteInt(Bytes& data, int& offset, int value);
    static int ReadInt(const Bytes& data, int& offset);
    // A 16-bit byte count, then the UTF-8 bytes; at most 32767 bytes.
    static void WriteString(Bytes& data, int& offset, std::string_view value);
    static std::string ReadString(const Bytes& data, int& offset);
    // The date as its 64-bit tick count (whether it was local or universal is not kept).
    static void WriteDateTime(Bytes& data, int& offset, const engine::LocalDateTime& date);
    // Ticks strictly between the smallest and largest date give that date; anything else
    // reads as the default date (tick 0).
    static engine::LocalDateTime ReadDateTime(const Bytes& data, int& offset);

private:
    static bool HasRoom(size_t size, int offset, size_t count, const char* operation);
};

}  // namespace fw
