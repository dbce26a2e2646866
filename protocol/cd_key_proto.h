#pragma once
// A redeem code handed to the server, and what it grants.

#include <optional>
#include <string>

#include "protocol/net_rsp.h"

namespace protocol {

struct CdKeyReq : NetReq {
    int player_id = 0;
    // As the player typed it: any length, any bytes; the JSON writer escapes it.
    std::string cd_key;
    MT_RECORD(CdKeyReq, player_id, cd_key);
};

struct CdKeyRsp : NetRsp {
    // The granted items, and the player's absolute counts after them.
    std::optional<PlayerSourceList> award;
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(CdKeyRsp, NetRsp, award, player_source_data);
};

}  // namespace protocol
