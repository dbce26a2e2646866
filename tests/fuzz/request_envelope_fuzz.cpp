// The envelope of a request as the server checks it before any rule: the body parsed as JSON,
// its timestamp, the signature in the x-token header over the exact bytes, and the strict read
// of the request records. Input: the header's value, a newline, then the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/json_record.h"
#include "protocol/login_proto.h"
#include "protocol/lv_end_proto.h"
#include "protocol/net_sign.h"
#include "protocol/sign_in_proto.h"
#include "protocol/sync_consume_proto.h"
#include "protocol/task_proto.h"
#include "protocol/user_att_proto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\n');
    const std::string xtoken(input.substr(0, split));
    const std::string body(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    const int64_t now = 1800000000;

    auto json = engine::json::Parse(body);
    if (!json || !json->is_object()) return 0;
    auto ts = json->find("timestamp");
    if (ts != json->end() && ts->is_number_integer()) {
        const int64_t signedTime = protocol::NetSign::SignedTime(ts->get<int64_t>(), now);
        protocol::NetSign::Verify(body, signedTime, protocol::NetSign::S_DefaultSigningKey, xtoken);
    }
    std::string error;
    protocol::LoginReq login;
    engine::json::FromJsonValueStrict(*json, login, &error);
    protocol::SyncConsumeReq consume;
    engine::json::FromJsonValueStrict(*json, consume, &error);
    protocol::SignInReq sign;
    engine::json::FromJsonValueStrict(*json, sign, &error);
    protocol::TaskRewardReq task;
    engine::json::FromJsonValueStrict(*json, task, &error);
    protocol::AchievementRewardReq achievement;
    engine::json::FromJsonValueStrict(*json, achievement, &error);
    protocol::LvEndProto::LvEndReq levelEnd;
    engine::json::FromJsonValueStrict(*json, levelEnd, &error);
    protocol::UserAttReq upgrade;
    engine::json::FromJsonValueStrict(*json, upgrade, &error);
    return 0;
}
