/*
 * Reads and writes little-endian integers, length-prefixed strings and date ticks in a byte
 * buffer, at an offset the caller owns. Each operation checks for room first and then advances
 * offset past the bytes it used. When room is lacking it logs, leaves offset unchanged and, if
 * reading, returns zero or an empty value. The buffer is never grown, so it must be sized
 * beforehand.
 */
#include "framework/base/memory_operator.h"

#include "framework/base/lum_log.h"

namespace fw {

bool MemoryOperator::HasRoom(size_t size, int offset, size_t count, const char* operation) {
    // The order keeps the unsigned arithmetic from wrapping: a negative offset is refused before
    // the cast, and one past the end before the subtraction. With size 10 and offset 8, count 2
    // passes and 3 fails.
    if (offset >= 0 && static_cast<size_t>(offset) <= size && count <= size - static_cast<size_t>(offset))
        return true;
    LumLog::LogE("MemoryOperator {0} out of range at offset {1}", operation, offset);
    return false;
}

void MemoryOperator::WriteShort(Bytes& data, int& offset, int value) {
    if (!HasRoom(data.size(), offset, 2, "WriteShort")) return;
    // Only the low 16 bits survive: 0x1234 is stored as 34 12, and 70000 reads back as 4464.
    auto v = static_cast<std::uint16_t>(value);
    data[static_cast<size_t>(offset)] = static_cast<std::uint8_t>(v & 0xFF);
    data[static_cast<size_t>(offset) + 1] = static_cast<std::uint8_t>(v >> 8);
    offset += 2;
}

std::int16_t MemoryOperator::ReadShort(const Bytes& data, int& offset) {
    if (!HasRoom(data.size(), offset, 2, "ReadShort")) return 0;
    auto v = static_cast<std::uint16_t>(data[static_cast<size_t>(offset)] |
                                        (data[static_cast<size_t>(offset) + 1] << 8));
    offset += 2;
    return static_cast<std::int16_t>(v);
}

void MemoryOperator::WriteInt(Bytes& data, int& offset, int value) {
    if (!HasRoom(data.size(), offset, 4, "WriteInt")) return;
    auto v = static_cast<std::uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        data[static_cast<size_t>(offset) + i] = static_cast<std::uint8_t>(v >> (8 * i));
    offset += 4;
}

int MemoryOperator::ReadInt(const Bytes& data, int& offset) {
    if (!HasRoom(data.size(), offset, 4, "ReadInt")) return 0;
    std::uint32_t v = 0;
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a high byte moved
    // by 24 would run into the sign bit.
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(data[static_cast<size_t>(offset) + i]) << (8 * i);
    offset += 4;
    return static_cast<int>(v);
}

void MemoryOperator::WriteString(Bytes& data, int& offset, std::string_view value) {
    // The length prefix is read back as a signed short, so a larger size would return as a
    // negative count.
    if (value.size() > 32767) {
        LumLog::LogE("MemoryOperator WriteString too long: {0} bytes", value.size());
        return;
    }
    if (!HasRoom(data.size(), offset, 2 + value.size(), "WriteString")) return;
    // The text goes in two bytes ahead, then WriteShort fills the gap and moves offset by 2. "abc"
    // at offset 0 gives 03 00 61 62 63 and ends at offset 5.
    for (size_t i = 0; i < value.size(); ++i)
        data[static_cast<size_t>(offset) + 2 + i] = static_cast<std::uint8_t>(value[i]);
    WriteShort(data, offset, static_cast<int>(value.size()));
    offset += static_cast<int>(value.size());
}

std::string MemoryOperator::ReadString(const Bytes& data, int& offset) {
    int start = offset;
    int count = ReadShort(data, offset);
    // ReadShort returns 0 for a failure and for an empty string alike; only the unmoved offset
    // tells them apart.
    if (offset == start) return std::string();
    if (count < 0 || !HasRoom(data.size(), offset, static_cast<size_t>(count), "ReadString")) {
        // Steps back over the prefix already read, so a failed read consumes nothing.
        offset = start;
        return std::string();
    }
    std::string value(reinterpret_cast<const char*>(data.data()) + offset, static_cast<size_t>(count));
    offset += count;
    return value;
}

void MemoryOperator::WriteDateTime(Bytes& data, int& offset, const engine::LocalDateTime& date) {
    if (!HasRoom(data.size(), offset, 8, "WriteDateTime")) return;
    auto v = static_cast<std::uint64_t>(date.Ticks);
    for (size_t i = 0; i < 8; ++i)
        data[static_cast<size_t>(offset) + i] = static_cast<std::uint8_t>(v >> (8 * i));
    offset += 8;
}

engine::LocalDateTime MemoryOperator::ReadDateTime(const Bytes& data, int& offset) {
    if (!HasRoom(data.size(), offset, 8, "ReadDateTime")) return engine::LocalDateTime{};
    std::uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(data[static_cast<size_t>(offset) + i]) << (8 * i);
    offset += 8;
    auto ticks = static_cast<std::int64_t>(v);
    // Ticks outside the open range give a default date, yet the eight bytes stay consumed, so the
    // fields after them still line up.
    if (ticks > 0 && ticks < kMaxDateTicks) return engine::LocalDateTime::FromTicks(ticks);
    return engine::LocalDateTime{};
}

}  // namespace fw
