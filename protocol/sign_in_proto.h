#pragma once
// The seven-day sign-in calendar and a day's claim.

#include <optional>
#include <vector>

#include "protocol/net_rsp.h"

namespace protocol {

using SignInDayListReq = PlayerReq;

struct SignInInfo {
    int day = 0;
    int status = 0;  // 0 not claimable, 1 claimable today, 2 claimed
    int reward = 0;  // the day's award id
    std::optional<PlayerSourceList> award;
    int special = 0;  // 1: the day may be claimed double
    MT_RECORD(SignInInfo, day, status, reward, award, special);
};

struct SignInDayListRsp : NetRsp {
    std::optional<std::vector<SignInInfo>> data;
    MT_RECORD_DERIVED(SignInDayListRsp, NetRsp, data);
};

struct SignInReq : NetReq {
    int player_id = 0;
    int is_special = 0;  // 1: double sign-in
    MT_RECORD(SignInReq, player_id, is_special);
};

struct SignInDataRsp {
    int multiple = 1;
    std::optional<PlayerSourceList> award;  // before the multiple
    MT_RECORD(SignInDataRsp, multiple, award);
};

struct SignInRsp : NetRsp {
    std::optional<SignInDataRsp> data;
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(SignInRsp, NetRsp, data, player_source_data);
};

}  // namespace protocol
