#pragma once
// The upgrade of one colour's attack level.

#include <optional>

#include "protocol/net_rsp.h"

namespace protocol {

struct UserAttReq : NetReq {
    int player_id = 0;
    int color = 0;
    MT_RECORD(UserAttReq, player_id, color);
};

struct UserAttRspData {
    int level = 0;
    int color = 0;
    int attack = 0;
    std::optional<PlayerSourceList> upgrade_props;  // the next level's cost; empty at the top
    MT_RECORD(UserAttRspData, level, color, attack, upgrade_props);
};

struct UserAttRsp : NetRsp {
    std::optional<UserAttRspData> data;
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(UserAttRsp, NetRsp, data, player_source_data);
};

}  // namespace protocol
