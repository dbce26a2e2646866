// Every record of the protocol (the answers the client reads, the level report the server
// reads), read from arbitrary text both the
// lenient way and the strict way: neither may crash, wrap or read out of range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/json_record.h"
#include "protocol/login_proto.h"
#include "protocol/lv_end_proto.h"
#include "protocol/net_rsp.h"
#include "protocol/rank_proto.h"
#include "protocol/sign_in_proto.h"
#include "protocol/star_box_proto.h"
#include "protocol/sync_consume_proto.h"
#include "protocol/task_proto.h"
#include "protocol/time_sync_proto.h"
#include "protocol/user_att_proto.h"

namespace {
template <class Record>
void ReadBothWays(const engine::json::Json& json) {
    Record lenient;
    engine::json::FromJsonValue(json, lenient);
    Record strict;
    engine::json::FromJsonValueStrict(json, strict);
    // What was read writes out again.
    engine::json::ToJson(lenient);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parsed once: the text reader has its own share of the time in every other target.
    const auto parsed = engine::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const engine::json::Json& text = *parsed;
    ReadBothWays<protocol::NetRsp>(text);
    ReadBothWays<protocol::LoginRsp>(text);
    ReadBothWays<protocol::LvEndProto::LvEndReq>(text);
    ReadBothWays<protocol::LvEndProto::LvEndRsp>(text);
    ReadBothWays<protocol::RankRsp>(text);
    ReadBothWays<protocol::SignInDayListRsp>(text);
    ReadBothWays<protocol::SignInRsp>(text);
    ReadBothWays<protocol::StarBoxListRsp>(text);
    ReadBothWays<protocol::StarBoxRewardRsp>(text);
    ReadBothWays<protocol::SyncConsumeRsp>(text);
    ReadBothWays<protocol::TaskRsp>(text);
    ReadBothWays<protocol::TaskRewardRsp>(text);
    ReadBothWays<protocol::AchievemntRewardRsp>(text);
    ReadBothWays<protocol::TimeSycRsp>(text);
    ReadBothWays<protocol::UserAttRsp>(text);
    return 0;
}
