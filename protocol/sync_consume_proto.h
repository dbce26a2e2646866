#pragma once
// A prop or coin consumption reported by the client after it lowered its own count.

#include <optional>

#include "protocol/net_rsp.h"

namespace protocol {

// Where a consumption happened (the client's `Source`).
namespace ConsumeScene {
inline constexpr int Revive = 0;
inline constexpr int Switch = 3;
inline constexpr int Hammer = 4;
inline constexpr int Discolor = 5;
}  // namespace ConsumeScene

struct SyncConsumeReq : NetReq {
    int player_id = 0;
    PlayerSourceList props;  // exactly one entry
    int scenes = 0;
    MT_RECORD(SyncConsumeReq, player_id, props, scenes);
};

struct SyncConsumeRsp : NetRsp {
    std::optional<PlayerSourceList> player_source_data;
    MT_RECORD_DERIVED(SyncConsumeRsp, NetRsp, player_source_data);
};

}  // namespace protocol
