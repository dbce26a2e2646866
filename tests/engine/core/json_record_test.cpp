#include "engine/core/json_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "engine/core/console.h"
#include "engine/core/md5.h"

namespace {

struct Item {
    int PropId = 0;
    int Num = 0;
    MT_RECORD(Item, PropId, Num);
};

struct Base {
    int code = 0;
    std::string message;
    MT_RECORD(Base, code, message);
};

struct Rsp : Base {
    std::optional<std::vector<Item>> items;
    std::vector<int> ids;
    bool ok = false;
    float ratio = 0.5f;
    Item single;
    // The fields of Base are written ahead of these, so code and message come first in the text.
    MT_RECORD_DERIVED(Rsp, Base, items, ids, ok, ratio, single);
};

struct Keyed {
    int PropId = 0;
    std::vector<Item> Items;
    // Each pair gives a member and the key that stands for it in the text.
    MT_RECORD_AS(Keyed, (PropId, "p"), (Items, "it"));
};

TEST(JsonRecord, KeyedFieldsWriteAndReadTheirOwnKeys) {
    Keyed k;
    k.PropId = 4;
    k.Items = {{1, 2}};
    const std::string text = engine::json::ToJson(k);
    EXPECT_EQ(text, R"({"p":4,"it":[{"PropId":1,"Num":2}]})");
    Keyed back;
    ASSERT_TRUE(engine::json::FromJson(text, back));
    EXPECT_EQ(back.PropId, 4);
    ASSERT_EQ(back.Items.size(), 1u);
    EXPECT_EQ(back.Items[0].Num, 2);
    // The member's own name is not a key of the file.
    Keyed other;
    ASSERT_TRUE(engine::json::FromJson(R"({"PropId":9})", other));
    EXPECT_EQ(other.PropId, 0);
}

TEST(JsonRecord, WritesCompactInDeclarationOrderAndOmitsAbsentLists) {
    Rsp r;
    r.code = 3;
    // A plain vector is always written, even when empty, but an optional one without a value
    // leaves out its key.
    r.ids = {1, 2};
    EXPECT_EQ(engine::json::ToJson(r),
              R"({"code":3,"message":"","ids":[1,2],"ok":false,"ratio":0.5,"single":{"PropId":0,"Num":0}})");
    // An optional that holds an empty list is present, so it is written as [].
    r.items.emplace();
    EXPECT_NE(engine::json::ToJson(r).find(R"("items":[])"), std::string::npos);
}

TEST(JsonRecord, ReadOverwritesPresentFieldsOnly) {
    // The record is filled beforehand because the text has no message or ids, and both must
    // survive the read.
    Rsp r;
    r.message = "keep";
    r.ids = {9};
    ASSERT_TRUE(
        engine::json::FromJson(R"({"code":7,"items":[{"PropId":1,"Num":5}],"unknown":1,"ok":"bad"})", r));
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.message, "keep");
    ASSERT_TRUE(r.items.has_value());
    EXPECT_EQ((*r.items)[0].Num, 5);
    EXPECT_EQ(r.ids, std::vector<int>{9});
    EXPECT_FALSE(r.ok);  // wrong JSON type leaves the default

    // An empty list and a missing key stay distinct: the first gives an optional with an empty
    // vector, the second gives none.
    Rsp absent;
    ASSERT_TRUE(engine::json::FromJson(R"({"items":[]})", absent));
    EXPECT_TRUE(absent.items.has_value() && absent.items->empty());
    Rsp none;
    ASSERT_TRUE(engine::json::FromJson(R"({})", none));
    EXPECT_FALSE(none.items.has_value());
}

TEST(JsonRecord, DamagedTextIsRefusedWithoutChange) {
    // The list includes valid JSON, an array and a string, because a record can only be read from
    // an object.
    for (const char* text : {"", "{", "[1,2]", "not json", "\"str\""}) {
        Rsp r;
        r.code = 42;
        EXPECT_FALSE(engine::json::FromJson(text, r)) << text;
        EXPECT_EQ(r.code, 42) << text;
    }
}

// The defaults are not zero, so a default that was kept can be told from a zero written by a
// failed conversion.
struct Numbers {
    int i = -7;
    int64_t big = -7;
    uint32_t u = 7;
    float f = -7.0f;
    std::vector<int> list;
    MT_RECORD(Numbers, i, big, u, f, list);
};

// Values that do not fit their field: never wrapped or cut. A lenient read keeps the default with
// an error line naming the field; a strict read refuses the whole record and leaves it as it was.
TEST(JsonRecord, NumbersThatDoNotFitKeepTheDefaultOrFailAStrictRead) {
    struct Case {
        const char* Text;
        // The quotes are part of the expected text, so a short name such as 'i' cannot match a
        // letter elsewhere in the message.
        const char* Field;  // nullptr: every value fits
        int I;
        int64_t Big;
        uint32_t U;
        std::vector<int> List;
    };
    // The first row holds the limits that still fit, such as 2147483647 for an int. 4.0 is refused
    // for an int although it is whole, because it is written as a fraction. 18446744073709551615
    // is above the signed 64-bit range, and 1e300 is above that of a float. In a list, an element
    // that does not fit becomes 0 and keeps its place, so [1,3000000000,3] reads as 1, 0, 3.
    const Case cases[] = {
        {R"({"i":2147483647,"big":3000000000,"u":4294967295,"list":[-2147483648]})",
         nullptr,
         2147483647,
         3000000000,
         4294967295u,
         {-2147483648}},
        {R"({"i":3000000000,"big":1})", "'i'", -7, 1, 7, {}},
        {R"({"i":-3000000000})", "'i'", -7, -7, 7, {}},
        {R"({"i":2.5})", "'i'", -7, -7, 7, {}},
        {R"({"i":4.0})", "'i'", -7, -7, 7, {}},
        {R"({"i":1e300})", "'i'", -7, -7, 7, {}},
        {R"({"big":18446744073709551615})", "'big'", -7, -7, 7, {}},
        {R"({"u":-1})", "'u'", -7, -7, 7, {}},
        {R"({"f":1e300})", "'f'", -7, -7, 7, {}},
        {R"({"list":[1,3000000000,3]})", "'list'", -7, -7, 7, {1, 0, 3}},
    };
    for (const Case& c : cases) {
        // A new capture for each row starts the error count at zero.
        engine::ConsoleCapture console;
        Numbers lenient;
        // A lenient read succeeds even when a value was skipped, so the console is the only sign
        // of it.
        ASSERT_TRUE(engine::json::FromJson(c.Text, lenient)) << c.Text;
        EXPECT_EQ(lenient.i, c.I) << c.Text;
        EXPECT_EQ(lenient.big, c.Big) << c.Text;
        EXPECT_EQ(lenient.u, c.U) << c.Text;
        EXPECT_EQ(lenient.f, -7.0f) << c.Text;
        EXPECT_EQ(lenient.list, c.List) << c.Text;
        if (c.Field == nullptr) {
            EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 0) << c.Text;
        } else {
            EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 1) << c.Text;
            EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, c.Field)) << c.Text;
        }

        Numbers strict;
        std::string error;
        EXPECT_EQ(engine::json::FromJsonStrict(c.Text, strict, &error), c.Field == nullptr) << c.Text;
        if (c.Field == nullptr) {
            EXPECT_EQ(strict.big, c.Big);
        } else {
            EXPECT_NE(error.find(c.Field), std::string::npos) << error;
            EXPECT_EQ(strict.i, -7) << c.Text;  // nothing was taken, not even the values that fit
            // In the row with "big":1 the lenient read took the 1, while the strict read leaves
            // -7.
            EXPECT_EQ(strict.big, -7) << c.Text;
        }
    }
}

// Outside input of the wrong type is refused; the lenient read skips such a value quietly.
TEST(JsonRecord, StrictReadRefusesWrongTypesAndDamagedText) {
    const char* refused[] = {
        R"({"code":"7"})",
        R"({"code":null})",
        R"({"ok":1})",
        R"({"ids":{}})",
        R"({"ids":[1,"x"]})",
        R"({"single":[]})",
        R"({"message":3})",
        R"({"items":[{"Num":true}]})",
        R"([1])",
        "not json",
        "",
    };
    for (const char* text : refused) {
        Rsp r;
        // The 42 shows that a refused read changes nothing, even when the bad value belongs to
        // another field.
        r.code = 42;
        std::string error;
        EXPECT_FALSE(engine::json::FromJsonStrict(text, r, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(r.code, 42) << text;
    }
    Rsp r;
    // A strict read still accepts an unknown key, null for an optional field and the whole number
    // 2 for a float. For a plain int, null is refused, as the list above shows.
    ASSERT_TRUE(engine::json::FromJsonStrict(R"({"code":7,"items":null,"unknown":{},"ratio":2})", r));
    EXPECT_EQ(r.code, 7);
    EXPECT_FALSE(r.items.has_value());
    EXPECT_EQ(r.ratio, 2.0f);
}

enum class Shade : uint8_t { Light = 1, Dark = 200 };

// A key no field list would spell, to show keys are escaped like any text.
struct OddKey {
    int v = 0;
    MT_RECORD_AS(OddKey, (v, "q\"u\\o\te"));
};

// Every kind of field the records hold, for the text writer's comparison with the tree's dump.
struct Everything {
    std::string text;
    int64_t small = 0;
    uint64_t large = 0;
    int8_t tiny = 0;
    double real = 0;
    float half = 0;
    bool yes = false;
    Shade shade = Shade::Light;
    std::optional<int> maybe;
    std::vector<std::optional<Item>> holes;
    std::map<std::string, std::vector<int>> named;
    std::vector<std::vector<std::string>> nested;
    engine::json::Json raw;
    Keyed keyed;
    OddKey odd;
    MT_RECORD(Everything, text, small, large, tiny, real, half, yes, shade, maybe, holes, named, nested, raw,
              keyed, odd);
};

// ToJson writes text straight, without a tree; stored rows and answers must stay the very bytes
// the tree's dump wrote, escapes, numbers and replaced UTF-8 included.
TEST(JsonRecord, TextIsWrittenAsTheTreeDumpsIt) {
    std::string everyAscii;
    for (int c = 0; c < 0x80; ++c) everyAscii += static_cast<char>(c);
    std::vector<Everything> cases(8);
    cases[1].text = everyAscii;
    cases[1].small = std::numeric_limits<int64_t>::min();
    cases[1].large = std::numeric_limits<uint64_t>::max();
    cases[1].tiny = -128;
    cases[1].real = 0.1;
    cases[1].half = 0.1f;
    cases[1].yes = true;
    cases[1].shade = Shade::Dark;
    cases[1].maybe = -3;
    cases[2].text = "Gr\xc3\xbc\xc3\x9f \xe7\x8e\xa9\xe5\xae\xb6 \xf0\x9f\x99\x82 \"q\" \\ \x7f";
    cases[2].small = std::numeric_limits<int64_t>::max();
    cases[2].real = -1e300;
    cases[2].half = 3.0f;
    cases[2].holes = {std::nullopt, Item{1, -2}, std::nullopt};
    cases[2].named = {{"b", {2}}, {"a\n", {}}, {"", {1, 2}}};
    cases[3].text = "cut \xe7\x8e UTF-8 \xff\xfe, an overlong \xc0\xaf, a surrogate \xed\xa0\x80";
    cases[3].real = std::numeric_limits<double>::quiet_NaN();
    cases[3].half = -0.0f;
    cases[3].nested = {{}, {"", "x"}};
    cases[3].raw = engine::json::Json::parse(R"({"z":[1,2.5,null,"\u00e9"],"a":{}})");
    cases[4].real = 1e21;
    cases[4].keyed = {7, {{1, 2}, {3, 4}}};
    cases[4].raw = engine::json::Json::array();
    cases[5].real = 123456789.0;
    cases[5].raw = "text";
    cases[6].text = "\xc3";
    cases[6].real = std::numeric_limits<double>::infinity();
    cases[7].text = std::string("nul\0inside", 10);
    cases[7].real = 5e-324;
    for (const auto& c : cases) {
        const std::string tree =
            engine::json::ToJsonValue(c).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        EXPECT_EQ(engine::json::ToJson(c), tree);
    }
    // Lists and maps on their own, outside a record.
    const std::vector<Item> items = {{1, 2}, {3, 4}};
    EXPECT_EQ(engine::json::ToJson(items), R"([{"PropId":1,"Num":2},{"PropId":3,"Num":4}])");
    const std::map<std::string, int> counts = {{"b", 1}, {"a", 2}};
    EXPECT_EQ(engine::json::ToJson(counts), engine::json::ToJsonValue(counts).dump());
}

TEST(Md5, KnownDigests) {
    // The digests are compared as lower-case hex text, so capitals would not match.
    EXPECT_EQ(engine::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::Md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
