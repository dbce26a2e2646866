#include "protocol/net_sign.h"

#include <gtest/gtest.h>

#include "engine/core/json_record.h"
#include "protocol/login_proto.h"
#include "protocol/lv_end_proto.h"
#include "protocol/net_rsp.h"

namespace protocol {
namespace {

TEST(NetSignTest, BodyPutsTimestampAndPackageBeforeTheRecord) {
    PlayerReq req;
    req.player_id = 7;
    EXPECT_EQ(NetSign::BuildBody(engine::json::ToJson(req), 1700000000, "com.test"),
              R"({"timestamp":1700000000,"package":"com.test","player_id":7})");
    // A record without members gets no comma after the package member.
    EXPECT_EQ(NetSign::BuildBody("{}", 5, "p"), R"({"timestamp":5,"package":"p"})");
    EXPECT_EQ(NetSign::EmptyParam("com.test"), R"({"package":"com.test"})");
    // The package is JSON text, so a quote in it cannot break the body.
    EXPECT_EQ(NetSign::EmptyParam("a\"b"), R"({"package":"a\"b"})");
}

TEST(NetSignTest, SignatureIsMd5OfBodyKeyAndTimeDigits) {
    const std::string body = R"({"timestamp":1700000000,"package":"com.test","player_id":7})";
    const std::string token = NetSign::CreateToken(body, 1700000000, NetSign::S_DefaultSigningKey);
    EXPECT_EQ(token, "9efe14b2e2fb96a4393adf74c4de6b85");
    // The time in the signature is the full 64-bit value, even past 32 bits.
    EXPECT_EQ(NetSign::CreateToken(R"({"package":"com.test"})", 4294967296LL, "KEY"),
              "f457edc5903ebd27e079dd0883f219ae");

    EXPECT_TRUE(NetSign::Verify(body, 1700000000, NetSign::S_DefaultSigningKey, token));
    EXPECT_FALSE(NetSign::Verify(body + " ", 1700000000, NetSign::S_DefaultSigningKey, token));
    EXPECT_FALSE(NetSign::Verify(body, 1700000001, NetSign::S_DefaultSigningKey, token));
    EXPECT_FALSE(NetSign::Verify(body, 1700000000, "another key", token));
    EXPECT_FALSE(NetSign::Verify(body, 1700000000, NetSign::S_DefaultSigningKey, token.substr(1)));
}

TEST(NetSignTest, SignedTimeRestoresTheBodysThirtyTwoBitTime) {
    struct Case {
        int64_t body, now, signedAt;
    };
    const Case cases[] = {
        {1700000000, 1700000000, 1700000000},
        {1699999700, 1700000000, 1699999700},   // a little behind the server
        {0, 1700000000, 0},                     // far off: stays far off, so it is stale
        {-2147483643, 2147483650, 2147483653},  // past 2038 the body's number has wrapped
        {2147483653, 2147483650, 2147483653},   // a client writing all 64 bits is read as is
    };
    for (const Case& c : cases) EXPECT_EQ(NetSign::SignedTime(c.body, c.now), c.signedAt) << c.body;

    // A body built past 2038 verifies with the time read back from it.
    const int64_t ts = 2147483653;
    const std::string body = NetSign::BuildBody(R"({"player_id":1})", ts, "p");
    EXPECT_EQ(body, R"({"timestamp":-2147483643,"package":"p","player_id":1})");
    const std::string token = NetSign::CreateToken(body, ts, "KEY");
    EXPECT_TRUE(NetSign::Verify(body, NetSign::SignedTime(-2147483643, ts - 3), "KEY", token));
}

TEST(NetRecordsTest, WireNamesAndOptionalMembers) {
    LvEndProto::LvEndReq req;
    req.player_id = 3;
    req.stage_id = 10001;
    req.operate_data.push_back({{{1, 3}, {2, 2}}});
    EXPECT_EQ(
        engine::json::ToJson(req),
        R"({"player_id":3,"stage_id":10001,"star_level":0,"bar_bomb_total":0,"spherical_bomb_total":0,)"
        R"("cross_bomb_total":0,"reset_props_total":0,"hammer_props_total":0,"color_props_total":0,)"
        R"("is_success":0,"operate_data":[{"color_data":[{"color_id":1,"color_num":3},{"color_id":2,"color_num":2}]}]})");

    // An error answer has no data; a success keeps an empty list apart from an absent one.
    LoginRsp rsp;
    ASSERT_TRUE(engine::json::FromJson(R"({"code":403,"message":"x"})", rsp));
    EXPECT_EQ(rsp.code, 403);
    EXPECT_FALSE(rsp.data.has_value());
    LvEndProto::LvEndRsp end;
    ASSERT_TRUE(engine::json::FromJson(R"({"code":0,"message":"ok","player_source_data":[]})", end));
    ASSERT_TRUE(end.player_source_data.has_value());
    EXPECT_TRUE(end.player_source_data->empty());
}

}  // namespace
}  // namespace protocol
