/*
 * Checks the helpers that write numbers, text and dates into strings and byte buffers, plus a pool
 * that hands out indices in random order. The byte tests pass one offset by reference through a
 * chain of calls, so a read or write starts where the previous one stopped, and the offset must go
 * back to 0 before written data is read. Failures show up as default results, an unchanged offset
 * and logged error lines, which a ConsoleCapture collects for counting and searching.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/random.h"
#include "framework/base/lum_log.h"
#include "framework/base/memory_operator.h"
#include "framework/base/random_index_pool.h"
#include "framework/base/string_builder_operator.h"

namespace {

using Bytes = fw::MemoryOperator::Bytes;

// The threshold is a static shared by the whole process, so a test that needs error lines must set
// it first, and teardown puts it to None to keep it from leaking into later tests.
class ByteErrorsLogged : public ::testing::Test {
protected:
    void SetUp() override { fw::LumLog::LogLevel = fw::LumLog::Type::Error; }
    void TearDown() override { fw::LumLog::LogLevel = fw::LumLog::Type::None; }
};

TEST(StringBuilderOperatorTest, AppendIntPadsOnTheLeft) {
    struct Case {
        int Number;
        int Digits;
        const char* Expected;
    };
    // Digits is a minimum width that leaves out the sign: -5 at width 2 gives "-05", while 123 at
    // width 2 is not cut. Zero at width 0 still yields one digit. INT_MIN has no positive
    // counterpart in int, so it catches code that simply flips the sign.
    const Case cases[] = {
        {7, 2, "07"},
        {123, 2, "123"},
        {-5, 2, "-05"},
        {0, 0, "0"},
        {0, 3, "000"},
        {59, 2, "59"},
        {INT_MIN, 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        // The bracket already in the buffer proves that the call appends instead of overwriting.
        std::string buffer = "[";
        fw::StringBuilderOperator::AppendInt(buffer, c.Number, c.Digits);
        EXPECT_EQ(buffer, std::string("[") + c.Expected) << c.Number;
    }
}

TEST(StringBuilderOperatorTest, ReverseIgnoresIndicesPastTheEnd) {
    std::string text = "abcdef";
    // Both ends are inclusive: positions 1 and 4 swap, then 2 and 3, turning "abcdef" into
    // "aedcbf".
    fw::StringBuilderOperator::Reverse(text, 1, 4);
    EXPECT_EQ(text, "aedcbf");
    // Index 6 is one past the last valid index, 5. The whole call is dropped; clamping the end to
    // 5 would have given "fbcdea".
    fw::StringBuilderOperator::Reverse(text, 0, 6);
    EXPECT_EQ(text, "aedcbf");
    std::string empty;
    fw::StringBuilderOperator::Reverse(empty, 0, 0);
    EXPECT_EQ(empty, "");
}

TEST_F(ByteErrorsLogged, ReverseReportsANegativeIndexWithTheBuffer) {
    std::string text = "abcdef";
    engine::ConsoleCapture console;
    fw::StringBuilderOperator::Reverse(text, -1, 3);
    EXPECT_EQ(text, "abcdef");
    // This has to be an ASSERT, because the check on Lines()[1] below would index past the end if
    // fewer lines had been captured.
    ASSERT_EQ(console.Count(engine::ConsoleLevel::Error), 2);
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "StringBuilderOperator Reverse Exception"));
    EXPECT_NE(console.Lines()[1].Text.find("abcdef"), std::string::npos);
}

TEST(MemoryOperatorTest, LittleEndianLayout) {
    // The filler differs from every expected byte, so a position that was skipped would show up in
    // the comparison.
    Bytes data(6, 0xAA);
    int offset = 0;
    fw::MemoryOperator::WriteShort(data, offset, 0x1234);
    fw::MemoryOperator::WriteInt(data, offset, 1);
    EXPECT_EQ(offset, 6);
    EXPECT_EQ(data, (Bytes{0x34, 0x12, 0x01, 0x00, 0x00, 0x00}));

    // The 16-bit value must keep its sign when widened to int: FF FF is -1, not 65535.
    Bytes minusOne{0xFF, 0xFF};
    offset = 0;
    EXPECT_EQ(fw::MemoryOperator::ReadShort(minusOne, offset), -1);
    EXPECT_EQ(offset, 2);
}

TEST(MemoryOperatorTest, RecordRoundTrip) {
    // The name mixes multi-byte and ASCII characters, so a length counted in characters would not
    // match name.size(), which counts bytes.
    const std::string name = "头像 avatar.png";
    const auto stored = engine::LocalDateTime::Make(2026, 12, 23, 4, 30, 15, 250);
    // The sizes follow the write order: short, int, text with a 2-byte length prefix, 8-byte date,
    // and an empty string that is only its prefix. The fit is exact, so a final offset equal to
    // the size means no byte was missed or added.
    Bytes data(2 + 4 + 2 + name.size() + 8 + 2);
    int offset = 0;
    fw::MemoryOperator::WriteShort(data, offset, -300);
    fw::MemoryOperator::WriteInt(data, offset, -123456789);
    fw::MemoryOperator::WriteString(data, offset, name);
    fw::MemoryOperator::WriteDateTime(data, offset, stored);
    fw::MemoryOperator::WriteString(data, offset, "");
    EXPECT_EQ(offset, static_cast<int>(data.size()));

    // The buffer has no room for field markers, so the reads must repeat the order of the writes
    // exactly.
    offset = 0;
    EXPECT_EQ(fw::MemoryOperator::ReadShort(data, offset), -300);
    EXPECT_EQ(fw::MemoryOperator::ReadInt(data, offset), -123456789);
    EXPECT_EQ(fw::MemoryOperator::ReadString(data, offset), name);
    EXPECT_EQ(fw::MemoryOperator::ReadDateTime(data, offset).Ticks, stored.Ticks);
    EXPECT_EQ(fw::MemoryOperator::ReadString(data, offset), "");
    EXPECT_EQ(offset, static_cast<int>(data.size()));
}

TEST(MemoryOperatorTest, DatesOutsideTheRangeReadAsTheDefault) {
    // Zero, a negative value and kMaxDateTicks itself all count as out of range, so the upper
    // bound is exclusive. The offset still moves by 8, which keeps any following field aligned.
    for (std::int64_t ticks : {std::int64_t{0}, std::int64_t{-5}, fw::MemoryOperator::kMaxDateTicks}) {
        Bytes data(8);
        int offset = 0;
        engine::LocalDateTime date;
        date.Ticks = ticks;
        fw::MemoryOperator::WriteDateTime(data, offset, date);
        offset = 0;
        EXPECT_EQ(fw::MemoryOperator::ReadDateTime(data, offset).Ticks, 0) << ticks;
        EXPECT_EQ(offset, 8);
    }
}

TEST_F(ByteErrorsLogged, DamagedDataReadsEmptyWithoutRunningPastTheEnd) {
    engine::ConsoleCapture console;
    Bytes data{0x10, 0x00, 'a', 'b'};  // claims 16 bytes of text, holds 2
    int offset = 0;
    EXPECT_EQ(fw::MemoryOperator::ReadString(data, offset), "");
    // The length prefix is not consumed either when the text behind it is too short.
    EXPECT_EQ(offset, 0);
    // From offset 3 a single byte is left where an int needs four, so the read gives 0, the write
    // leaves the buffer alone and neither moves the offset.
    offset = 3;
    EXPECT_EQ(fw::MemoryOperator::ReadInt(data, offset), 0);
    fw::MemoryOperator::WriteInt(data, offset, 5);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(data, (Bytes{0x10, 0x00, 'a', 'b'}));
    EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 3);
}

TEST_F(ByteErrorsLogged, RandomIndexPoolDrawsEachOnceWithTheLastEntryLast) {
    // Several seeds are tried because with a single one index 2 could come last by chance.
    for (uint32_t seed : {1u, 2u, 3u, 42u, 1234567u}) {
        engine::Random::InitState(seed);
        fw::RandomIndexPool pool(3);
        std::set<int> drawn;
        int a = pool.GetRandomIndex();
        int b = pool.GetRandomIndex();
        int c = pool.GetRandomIndex();
        drawn = {a, b, c};
        EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << seed;
        // The set above loses the order, so the last draw is checked separately: for a pool of 3
        // it is 2, and chance only decides the order of 0 and 1.
        EXPECT_EQ(c, 2) << seed;

        engine::ConsoleCapture console;
        EXPECT_EQ(pool.GetRandomIndex(), -1);
        EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "Random Overed!"));
    }
}

TEST_F(ByteErrorsLogged, RandomIndexPoolWithoutIndicesReports) {
    engine::ConsoleCapture console;
    fw::RandomIndexPool never;
    // A pool built without a size and one of size 0 both answer -1. The messages are searched
    // after both calls, so the test does not tie either message to one of the pools.
    EXPECT_EQ(never.GetRandomIndex(), -1);
    fw::RandomIndexPool empty(0);
    EXPECT_EQ(empty.GetRandomIndex(), -1);
    EXPECT_TRUE(console.Contains("Need Init"));
    EXPECT_TRUE(console.Contains("Random Overed!"));
}

}  // namespace
