// The daily sign-in: one claim per UTC day along a calendar that starts over after its last day.
#include "protocol/net_code.h"
#include "protocol/sign_in_proto.h"
#include "server/game_rules.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/request_fields.h"
#include "server/utc_calendar.h"

namespace server {

namespace NetCode = protocol::NetCode;

namespace {
// What the list shows for each calendar day.
constexpr int kDayOpen = 0;
constexpr int kDayNext = 1;
constexpr int kDayClaimed = 2;

// Which calendar day is next: the cycle restarts after its last day.
struct SignInView {
    bool ClaimedToday = false;
    int Claimed = 0;  // days of the shown cycle already claimed
};

// Turns the stored count into the cycle to show. With 7 days, a count of 7 claimed today stays 7,
// so the full calendar remains in view; on a later day it becomes 0 and the first day is next
// again. The comparison is >= so that a count beyond a shortened calendar restarts too.
SignInView ViewSignIn(const StateSignIn& s, int64_t today, size_t days) {
    SignInView v;
    v.ClaimedToday = s.last_day == today;
    v.Claimed = s.cycle;
    if (!v.ClaimedToday && s.cycle >= static_cast<int>(days)) v.Claimed = 0;
    return v;
}
}  // namespace

// Does not call Save, so a restarted cycle is only shown here; SignIn is what stores it.
RuleAnswer GameRules::SignInList(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    protocol::PlayerReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    const auto& days = _tables.SignInDays();
    const SignInView v = ViewSignIn(player.State.sign_in, UtcCalendar::DayNumber(now), days.size());
    std::vector<protocol::SignInInfo> list;
    for (size_t i = 0; i < days.size(); ++i) {
        protocol::SignInInfo info;
        info.day = days[i].Day;
        const int idx = static_cast<int>(i);
        // With 3 claimed and today still unclaimed, indexes 0 to 2 are claimed, 3 is next and the
        // rest are open. Once today is claimed no day is marked next, so index 3 shows as open
        // until the UTC day changes.
        info.status =
            idx < v.Claimed ? kDayClaimed : (idx == v.Claimed && !v.ClaimedToday ? kDayNext : kDayOpen);
        info.reward = days[i].RewardId;
        info.award = days[i].Award;
        info.special = days[i].Special ? 1 : 0;
        list.push_back(std::move(info));
    }
    protocol::SignInDayListRsp rsp;
    rsp.data = std::move(list);
    return Ok(rsp);
}

RuleAnswer GameRules::SignIn(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "is_special")) return Refuse(NetCode::BadRequest, "is_special is required");
    protocol::SignInReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    const int special = req.is_special;
    if (special != 0 && special != 1) return Refuse(NetCode::BadRequest, "is_special out of range");
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    const auto& days = _tables.SignInDays();
    const int64_t today = UtcCalendar::DayNumber(now);
    const SignInView v = ViewSignIn(player.State.sign_in, today, days.size());
    if (v.ClaimedToday) return Refuse(NetCode::AlreadyClaimed, "already signed in today");
    // An empty calendar has to stop here, as the index below would find no element 0.
    if (days.empty()) return Refuse(NetCode::NotReached, "no calendar");
    // In range, because today is unclaimed at this point and ViewSignIn has then brought a count
    // at or past the end back to 0.
    const SignInDayRule& day = days[static_cast<size_t>(v.Claimed)];
    if (special == 1 && !day.Special) return Refuse(NetCode::NotReached, "this day cannot be doubled");
    const int multiple = special == 1 ? 2 : 1;
    PlayerBag bag(player.State);
    bag.Grant(day.Award, multiple);
    // Built on the viewed count, not the stored one: after a full 7-day cycle this writes 1, not
    // 8.
    player.State.sign_in.cycle = v.Claimed + 1;
    player.State.sign_in.last_day = today;
    player.Count(Metric::SignIns, 1);
    if (!player.Save(tx)) return StorageFailure();
    protocol::SignInRsp rsp;
    protocol::SignInDataRsp d;
    d.multiple = multiple;
    // The award goes out as configured, with the multiple beside it.
    d.award = day.Award;
    rsp.data = std::move(d);
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

}  // namespace server
