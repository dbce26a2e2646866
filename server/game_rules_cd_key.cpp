// Redeem codes: each code of the operator's file grants its items once per player.
#include <algorithm>

#include "protocol/cd_key_proto.h"
#include "protocol/net_code.h"
#include "server/game_rules.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/request_fields.h"

namespace server {

namespace NetCode = protocol::NetCode;

RuleAnswer GameRules::RedeemCdKey(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasString(body, "cd_key")) return Refuse(NetCode::BadRequest, "cd_key is required");
    protocol::CdKeyReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    // Judged before the player is read, so guessing costs no storage; the log gets the length
    // only, as the code may be a real one typed wrong.
    const ItemList* items = _options.CdKeys.Find(req.cd_key);
    if (!items)
        return Refuse(NetCode::CdKeyUnknown,
                      "unknown redeem code (" + std::to_string(req.cd_key.size()) + " bytes)");
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    const std::string digest = CdKeyTable::Digest(req.cd_key);
    auto& redeemed = player.State.cd_keys;
    if (std::find(redeemed.begin(), redeemed.end(), digest) != redeemed.end())
        return Refuse(NetCode::CdKeyUsed, "redeem code already redeemed");
    redeemed.push_back(digest);
    PlayerBag bag(player.State);
    bag.Grant(*items);
    if (!player.Save(tx)) return StorageFailure();
    protocol::CdKeyRsp rsp;
    rsp.award = *items;
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

}  // namespace server
