// Star boxes: opened one after another as the collected stars reach each box's threshold.
#include <algorithm>

#include "protocol/net_code.h"
#include "protocol/prop_id.h"
#include "protocol/star_box_proto.h"
#include "server/game_rules.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/request_fields.h"

namespace server {

namespace NetCode = protocol::NetCode;
namespace PropId = protocol::PropId;

namespace {
// Upper bound on the boxes in one BoxList answer; a shorter table yields fewer.
constexpr int64_t kBoxesShown = 3;
}

RuleAnswer GameRules::BoxList(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    protocol::PlayerReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    const auto& boxes = _tables.Boxes();
    const int64_t count = static_cast<int64_t>(boxes.size());
    const int64_t opened = PlayerBag::Owned(player.State, PropId::Boxes);
    // The bar slides along the boxes: it starts at the last opened box once more than one is open.
    const int64_t last = std::max<int64_t>(0, count - kBoxesShown);
    // With 10 boxes the last start is 7: 0 or 1 opened gives start 0, 4 opened gives 3, and 10
    // opened gives 9, clamped to 7 so the bar stays full.
    const int64_t start = std::clamp<int64_t>(opened - 1, 0, last);
    std::vector<protocol::StarBoxProgressInfo> list;
    // The second bound matters when the table holds fewer than three boxes; an empty table gives
    // an empty list.
    for (int64_t i = start; i < start + kBoxesShown && i < count; ++i) {
        list.push_back({boxes[static_cast<size_t>(i)].Number, boxes[static_cast<size_t>(i)].StarTotal});
    }
    protocol::StarBoxListRsp rsp;
    rsp.data = std::move(list);
    return Ok(rsp);
}

RuleAnswer GameRules::BoxClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    protocol::PlayerReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    PlayerBag bag(player.State);
    const auto& boxes = _tables.Boxes();
    // The opened count doubles as the index of the next box, so the order of the table decides
    // which box a claim opens.
    const int64_t opened = bag.Owned(PropId::Boxes);
    if (opened >= static_cast<int64_t>(boxes.size()))
        return Refuse(NetCode::AlreadyClaimed, "every box is open");
    const BoxRule& box = boxes[static_cast<size_t>(opened)];
    // Stars are compared, not spent: with thresholds 10 and 20, a player holding 25 can claim
    // twice in a row.
    if (bag.Owned(PropId::Stars) < box.StarTotal) return Refuse(NetCode::NotReached, "not enough stars");
    bag.Grant(box.Award);
    bag.Add(PropId::Boxes, 1);
    // The award and the raised count are saved together, so a box can't be paid without also
    // counting as opened.
    if (!player.Save(tx)) return StorageFailure();
    protocol::StarBoxRewardRsp rsp;
    protocol::StarBoxRewardData d;
    d.award = box.Award;
    rsp.data = std::move(d);
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

}  // namespace server
