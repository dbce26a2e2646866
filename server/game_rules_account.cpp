// Accounts: the first login of an account makes its player, every login issues a token.
#include "protocol/login_proto.h"
#include "protocol/net_code.h"
#include "protocol/prop_id.h"
#include "server/game_rules.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/request_fields.h"
#include "server/token_util.h"
#include "server/utc_calendar.h"
#include "server/wire_int.h"

namespace server {

namespace NetCode = protocol::NetCode;
namespace PropId = protocol::PropId;

namespace {
// show_id is the player id shifted into eight digits.
constexpr int64_t kShowIdBase = 10000000;
}  // namespace

PlayerState GameRules::NewPlayerState() const {
    PlayerState s;
    PlayerBag bag(s);
    s.last_stage_id = _tables.FirstLevelId();
    bag.Grant(_tables.StartingBag());
    // These counters are always listed, so the client sees them from the first answer on.
    for (int prop :
         {PropId::Coins, PropId::Hearts, PropId::ScoreMult, PropId::Stars, PropId::TotalScore, PropId::Boxes})
        bag.Add(prop, 0);
    if (bag.Owned(PropId::ScoreMult) < 1) bag.Add(PropId::ScoreMult, 1 - bag.Owned(PropId::ScoreMult));
    for (int c = 1; c <= kColorCount; ++c) s.colors.push_back({c, 1, 0});
    s.daily.counters.assign(kMetricCount, 0);
    s.totals.assign(kMetricCount, 0);
    return s;
}

RuleAnswer GameRules::Login(StorageTx& tx, const Json& body, int64_t now) const {
    if (!HasString(body, "account_id") || !HasInt(body, "account_type")) {
        return Refuse(NetCode::BadRequest, "account_id and account_type are required");
    }
    protocol::LoginReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    if (req.account_id.empty() || req.account_id.size() > 128 || req.device_id.size() > 128 ||
        req.name.size() > 64 || req.avatar.size() > 512) {
        return Refuse(NetCode::BadRequest, "account fields out of range");
    }

    // A player this login makes is inserted as it stays: not read back, not saved again, and
    // without older tokens to cut.
    PlayerRecord l;
    bool made = false;
    auto id = tx.FindAccount(req.account_id, req.account_type);
    if (!id && !tx.Failed()) {
        PlayerRow row;
        row.AccountId = req.account_id;
        row.AccountType = req.account_type;
        row.Name = req.name.empty() ? "Guest" : req.name;
        row.Avatar = req.avatar;
        row.DeviceId = req.device_id;
        row.CreatedAt = now;
        row.LastLogin = now;
        l = PlayerRecord::Create(tx, std::move(row), _start, now);
        made = static_cast<bool>(l);
        // Nothing was inserted when a first login of the account on another server made it meanwhile.
        if (!made && !tx.Failed()) id = tx.FindAccount(req.account_id, req.account_type);
    }
    if (tx.Failed()) return StorageFailure();
    int64_t previousLogin = now;
    if (!made) {
        // The account was found or made meanwhile: a player missing now is the storage's fault.
        if (!id) return StorageFailure();
        l = PlayerRecord::Load(tx, *id, now);
        if (!l) return StorageFailure();
        previousLogin = l.Row.LastLogin;
        if (!req.name.empty()) l.Row.Name = req.name;
        if (!req.avatar.empty()) l.Row.Avatar = req.avatar;
        if (!req.device_id.empty()) l.Row.DeviceId = req.device_id;
        l.Row.LastLogin = now;
    }
    const int64_t playerId = l.Row.PlayerId;

    const std::string token = TokenUtil::NewToken();
    if (token.empty()) return StorageFailure();
    // A client that logs in again and again keeps only its newest few tokens; expired ones of
    // everyone are swept in the background.
    const std::string tokenHash = TokenUtil::HashToken(token);
    if ((!made && !l.Save(tx)) || !tx.InsertToken(tokenHash, playerId, now + _options.TokenTtlSeconds) ||
        (!made && !tx.KeepNewestTokens(playerId, tokenHash, S_LiveTokensPerPlayer))) {
        return StorageFailure();
    }
    if (!made && _options.TokensCut) _options.TokensCut(playerId);

    protocol::LoginRspData d;
    d.player_id = WireInt(playerId);
    d.name = l.Row.Name;
    d.avatar = l.Row.Avatar;
    d.login_token = token;
    d.firstLogin = UtcCalendar::DateTimeText(l.Row.CreatedAt);
    d.last_login = previousLogin == l.Row.CreatedAt ? d.firstLogin : UtcCalendar::DateTimeText(previousLogin);
    d.show_id = std::to_string(kShowIdBase + playerId);
    d.last_stage_id = l.State.last_stage_id;
    d.player_source_data = PlayerBag(l.State).List();
    std::vector<protocol::PlayerColorLevelInfo> colors;
    for (const auto& c : l.State.colors) {
        protocol::PlayerColorLevelInfo info;
        info.color = c.color;
        info.level = c.lv;
        const AttLevelRule* att = _tables.FindAtt(c.color, c.lv);
        info.attack = att ? att->Attack : 0;
        info.upgrade_props = (att && _tables.FindAtt(c.color, c.lv + 1)) ? att->UpNeed : ItemList{};
        colors.push_back(std::move(info));
    }
    d.player_color_level_data = std::move(colors);
    protocol::LoginRsp rsp;
    rsp.data = std::move(d);
    RuleAnswer answer = Ok(rsp);
    // A request that read the dropped tokens before this commit may have kept them meanwhile.
    if (!made) {
        answer.AfterCommit = [cut = _options.TokensCut, playerId] {
            if (cut) cut(playerId);
        };
    }
    return answer;
}

}  // namespace server
