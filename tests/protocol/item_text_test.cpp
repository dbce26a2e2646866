/*
 * Tests the parsing of numbers and of id#count pairs from table text, in a strict and a tolerant
 * form. Each text runs through both forms, and the outputs start from a marker value, so the tests
 * see both the returned result and whether a refusal left the outputs alone.
 */
#include "protocol/tables/item_text.h"

#include <gtest/gtest.h>

#include <utility>

namespace protocol {
namespace {

// Must differ from every value the cases expect to read, or a refusal could not be told from a
// result.
constexpr int kUntouched = -7;

TEST(ItemTextTest, NumbersExactlyOrLoosely) {
    struct Case {
        const char* Text;
        int Exact;  // the value read, or kUntouched when the text is refused
        int Loose;
    };
    // Loose adds spaces around the number and one leading plus, nothing more: a tab, an inner
    // space or a second sign is still refused. 2147483648 is one above the largest 32-bit int and
    // is refused, not wrapped.
    const Case cases[] = {
        {"101", 101, 101},
        {"-3", -3, -3},
        {" 40 ", kUntouched, 40},
        {"+5", kUntouched, 5},
        {"+-3", kUntouched, kUntouched},
        {"+", kUntouched, kUntouched},
        {"", kUntouched, kUntouched},
        {" ", kUntouched, kUntouched},
        {"40x", kUntouched, kUntouched},
        {"4 0", kUntouched, kUntouched},
        {"1.5", kUntouched, kUntouched},
        {"\t7", kUntouched, kUntouched},
        {"2147483648", kUntouched, kUntouched},
    };
    for (const Case& c : cases) {
        for (const auto& [form, expected] :
             {std::pair{TextForm::Exact, c.Exact}, std::pair{TextForm::Loose, c.Loose}}) {
            // Set anew for each form, so a value read by one cannot pass for the other's.
            int value = kUntouched;
            EXPECT_EQ(ItemText::ParseNumber(c.Text, value, form), expected != kUntouched)
                << '"' << c.Text << '"';
            EXPECT_EQ(value, expected) << '"' << c.Text << '"';
        }
    }
    float fraction = 0.0f;
    EXPECT_TRUE(ItemText::ParseNumber(" 2000", fraction, TextForm::Loose));
    EXPECT_EQ(fraction, 2000.0f);
}

TEST(ItemTextTest, IdCountPairs) {
    struct Case {
        const char* Text;
        bool Exact;
        bool Loose;
        int Id;  // when read
        int Count;
    };
    // Loose trims each part by itself, so " 101 # +40 " gives 101 and 40. In "1##3" the second
    // part is empty, and the 3 behind it does not take its place.
    const Case cases[] =
        {
            {"101#40", true, true, 101, 40},
            {"1#-2", true, true, 1, -2},  // the sign is the caller's to judge
            {" 101 # +40 ", false, true, 101, 40},
            {"101#5#x", false, true, 101, 5},  // the game reads the first two parts only
            {"101", false, false, 0, 0},
            {"#3", false, false, 0, 0},
            {"1#", false, false, 0, 0},
            {"x#3", false, false, 0, 0},
            {"1#x", false, false, 0, 0},
            {"1##3", false, false, 0, 0},
        };
    for (const Case& c : cases) {
        for (const auto& [form, ok] :
             {std::pair{TextForm::Exact, c.Exact}, std::pair{TextForm::Loose, c.Loose}}) {
            int id = kUntouched;
            int count = kUntouched;
            EXPECT_EQ(ItemText::ParseIdCount(c.Text, id, count, form), ok) << '"' << c.Text << '"';
            // A refused text leaves both alone, never half a pair.
            EXPECT_EQ(id, ok ? c.Id : kUntouched) << '"' << c.Text << '"';
            EXPECT_EQ(count, ok ? c.Count : kUntouched) << '"' << c.Text << '"';
        }
    }
}

}  // namespace
}  // namespace protocol
