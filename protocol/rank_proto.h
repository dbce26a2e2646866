#pragma once
// Total, weekly and daily rankings.

#include <optional>
#include <string>
#include <vector>

#include "protocol/net_rsp.h"

namespace protocol {

using RankReq = PlayerReq;

struct RankPlayerInfo {
    std::string name;
    std::string avatar;
    int score = 0;
    int daily_rank = 0;  // the line's rank number, in every ranking
    MT_RECORD(RankPlayerInfo, name, avatar, score, daily_rank);
};

struct RankData {
    int player_rank = 0;  // 0 while the player has no score in this ranking
    int player_score = 0;
    std::vector<RankPlayerInfo> rank_arr;
    MT_RECORD(RankData, player_rank, player_score, rank_arr);
};

struct RankRsp : NetRsp {
    std::optional<RankData> data;
    MT_RECORD_DERIVED(RankRsp, NetRsp, data);
};

}  // namespace protocol
