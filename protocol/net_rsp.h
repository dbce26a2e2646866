#pragma once
// The shapes every server exchange shares: the request marker, the answer base and an item count.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace protocol {

// Marker of every request record; the record's own members follow the envelope's.
struct NetReq {};

// Base of every answer: code 0 is success, any other value an error explained by message.
struct NetRsp {
    int code = 0;
    std::string message;
    MT_RECORD(NetRsp, code, message);
};

// An item count as the server writes it. Lists of it carry absolute counts, never differences.
struct PlayerSourceInfo {
    int prop_id = 0;
    int prop_num = 0;
    MT_RECORD(PlayerSourceInfo, prop_id, prop_num);
};

using PlayerSourceList = std::vector<PlayerSourceInfo>;

// A request that names only its player (lists, rankings, star boxes).
struct PlayerReq : NetReq {
    int player_id = 0;
    MT_RECORD(PlayerReq, player_id);
};

}  // namespace protocol
