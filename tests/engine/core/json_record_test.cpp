#include "engine/core/json_record.h"

#include <gtest/gtest.h>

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
    MT_RECORD_DERIVED(Rsp, Base, items, ids, ok, ratio, single);
};

TEST(JsonRecord, WritesCompactInDeclarationOrderAndOmitsAbsentLists) {
    Rsp r;
    r.code = 3;
    r.ids = {1, 2};
    EXPECT_EQ(engine::json::ToJson(r),
              R"({"code":3,"message":"","ids":[1,2],"ok":false,"ratio":0.5,"single":{"PropId":0,"Num":0}})");
    r.items.emplace();
    EXPECT_NE(engine::json::ToJson(r).find(R"("items":[])"), std::string::npos);
}

TEST(JsonRecord, ReadOverwritesPresentFieldsOnly) {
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

    Rsp absent;
    ASSERT_TRUE(engine::json::FromJson(R"({"items":[]})", absent));
    EXPECT_TRUE(absent.items.has_value() && absent.items->empty());
    Rsp none;
    ASSERT_TRUE(engine::json::FromJson(R"({})", none));
    EXPECT_FALSE(none.items.has_value());
}

TEST(JsonRecord, DamagedTextIsRefusedWithoutChange) {
    for (const char* text : {"", "{", "[1,2]", "not json", "\"str\""}) {
        Rsp r;
        r.code = 42;
        EXPECT_FALSE(engine::json::FromJson(text, r)) << text;
        EXPECT_EQ(r.code, 42) << text;
    }
}

TEST(Md5, KnownDigests) {
    EXPECT_EQ(engine::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::Md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
