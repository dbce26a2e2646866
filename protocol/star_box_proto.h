#pragma once
// Star boxes: the three boxes of the bar and the opening of the next one.

#include <optional>
#include <vector>

#include "protocol/net_rsp.h"

namespace protocol {

using StarBoxReq = PlayerReq;

struct StarBoxProgressInfo {
    int id = 0;          // box number along all boxes, from 1; opened when id <= boxes opened
    int star_total = 0;  // star threshold of the box
    MT_RECORD(StarBoxProgressInfo, id, star_total);
};

struct StarBoxListRsp : NetRsp {
    std::optional<std::vector<StarBoxProgressInfo>> data;
    MT_RECORD_DERIVED(StarBoxListRsp, NetRsp, data);
};

struct StarBoxRewardData {
    std::optional<PlayerSourceList> award;
    MT_RECORD(StarBoxRewardData, award);
};

struct StarBoxRewardRsp : NetRsp {
    std::optional<StarBoxRewardData> data;
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(StarBoxRewardRsp, NetRsp, data, player_source_data);
};

}  // namespace protocol
