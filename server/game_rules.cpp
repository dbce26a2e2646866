/*
 * Applies the game's rules to player requests, from login and finished levels to claims and
 * rankings. A handler that changes a player checks the request, loads the state document through
 * the caller's transaction, edits the copy, saves it and answers with the new bag. A rule's
 * refusal returns before Save, so edits to the copy are dropped. Bag, counters and claims live in
 * that one document, while ranking scores are written separately through the same transaction. The
 * ranking cache is shared between requests and has its own mutex.
 */
#include "server/game_rules.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>

#include "protocol/login_proto.h"
#include "protocol/lv_end_proto.h"
#include "protocol/net_code.h"
#include "protocol/rank_proto.h"
#include "protocol/sign_in_proto.h"
#include "protocol/star_box_proto.h"
#include "protocol/sync_consume_proto.h"
#include "protocol/task_proto.h"
#include "protocol/user_att_proto.h"
#include "server/token_util.h"
#include "server/utc_calendar.h"

namespace server {

namespace NetCode = protocol::NetCode;
using engine::json::ToJson;
using protocol::PlayerSourceList;

namespace {

constexpr int kColorCount = 5;
constexpr int kPropCoins = 1;
constexpr int kPropScoreMult = 4;
constexpr int kPropStars = 5;
constexpr int kPropTotalScore = 6;
constexpr int kPropBoxes = 7;
constexpr int kReviveCoins = 100;

// Balances are 64-bit while the protocol's fields are int; a balance above the range is sent as
// INT_MAX, where a plain cast could turn it negative.
int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Neither 3.0 nor "3" counts as an integer, so a required field is known to be present and whole
// before the record reader fills the request.
bool HasInt(const engine::json::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer();
}

bool HasString(const engine::json::Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string();
}

// The player's document, loaded (and in a writing transaction locked) with its row.
struct Loaded {
    PlayerRow Row;
    PlayerState State;
};

// Brings a stored document to the shape the rules rely on: a counter for each metric, an entry for
// each colour and today's daily record. Both a missing row and a document that does not read give
// nullopt, and callers then ask tx.Failed() which answer to send. The adjustments are made in
// memory and reach the database only if the handler calls Save.
std::optional<Loaded> Load(StorageTx& tx, int64_t playerId, int64_t now) {
    auto row = tx.LoadPlayer(playerId);
    if (!row) return std::nullopt;
    Loaded l{std::move(*row), {}};
    if (!engine::json::FromJson(l.Row.State, l.State)) return std::nullopt;
    // Counters belong to one UTC day; a new day starts them (and the task claims) afresh.
    const int64_t today = UtcCalendar::DayNumber(now);
    if (l.State.daily.day != today) {
        l.State.daily = StateDaily{};
        // Set after the reset, which would otherwise erase it and make each later load start the
        // day again.
        l.State.daily.day = today;
    }
    // A shorter stored list gains zeros at its end and keeps its values, so Count and MetricValue
    // can index by metric without testing the vector's size.
    l.State.daily.counters.resize(kMetricCount, 0);
    l.State.totals.resize(kMetricCount, 0);
    for (int c = 1; c <= kColorCount; ++c) {
        auto it = std::find_if(l.State.colors.begin(), l.State.colors.end(),
                               [c](const StateColor& s) { return s.c == c; });
        // A colour absent from the document starts at attack level 1 with no experience, as in
        // NewPlayerState.
        if (it == l.State.colors.end()) l.State.colors.push_back({c, 1, 0});
    }
    std::sort(l.State.colors.begin(), l.State.colors.end(),
              [](const auto& a, const auto& b) { return a.c < b.c; });
    return l;
}

// The state is written back into the row first, so one call stores both the document and row
// fields such as the name and last login.
bool Save(StorageTx& tx, Loaded& l) {
    l.Row.State = ToJson(l.State);
    return tx.SavePlayer(l.Row);
}

// A prop without an entry counts as 0, so callers need not tell an unlisted prop from an exhausted
// one.
int64_t Owned(const PlayerState& s, int prop) {
    for (const auto& i : s.bag) {
        if (i.p == prop) return i.n;
    }
    return 0;
}

// Spending passes a negative n. The balance stops at 0 without reporting it (3 owned and -5 added
// leaves 0), so a spender must compare with Owned or Covers beforehand. A new prop is followed by
// a sort, which keeps the bag in prop order.
void AddItem(PlayerState& s, int prop, int64_t n) {
    for (auto& i : s.bag) {
        if (i.p == prop) {
            i.n = std::max<int64_t>(0, i.n + n);
            return;
        }
    }
    s.bag.push_back({prop, std::max<int64_t>(0, n)});
    std::sort(s.bag.begin(), s.bag.end(), [](const StateItem& a, const StateItem& b) { return a.p < b.p; });
}

void Grant(PlayerState& s, const ItemList& items, int multiple = 1) {
    // The count is widened before the multiplication, so the product cannot overflow an int.
    for (const auto& i : items) AddItem(s, i.prop_id, static_cast<int64_t>(i.prop_num) * multiple);
}

// Needs are summed by prop first, since a cost may name one prop twice: with 5 owned, two entries
// of 3 would each pass alone but together need 6.
bool Covers(const PlayerState& s, const ItemList& cost) {
    std::map<int, int64_t> need;
    for (const auto& i : cost) need[i.prop_id] += i.prop_num;
    for (const auto& [prop, n] : need) {
        if (Owned(s, prop) < n) return false;
    }
    return true;
}

PlayerSourceList Bag(const PlayerState& s) {
    PlayerSourceList out;
    out.reserve(s.bag.size());
    for (const auto& i : s.bag) out.push_back({i.p, Clamp32(i.n)});
    return out;
}

// Metrics are numbered from 1, so metric 1 sits at index 0. Tasks read the daily counter and
// achievements the total, so both must move together.
void Count(PlayerState& s, Metric m, int64_t n) {
    const auto i = static_cast<size_t>(static_cast<int>(m) - 1);
    s.daily.counters[i] += n;
    s.totals[i] += n;
}

// Load() makes sure colours 1 to 5 are all there.
StateColor& Color(PlayerState& s, int c) {
    // The result is dereferenced without an end check, so callers test the range of c before they
    // get here.
    return *std::find_if(s.colors.begin(), s.colors.end(), [c](const StateColor& e) { return e.c == c; });
}

// Moves rsp into a closure that writes the JSON when Write is called, not inside the handler. The
// caller's rsp is moved from and must not be read afterwards.
template <class Rsp>
RuleAnswer Ok(Rsp& rsp) {
    rsp.code = NetCode::Ok;
    rsp.message = "ok";
    RuleAnswer a;
    a.Write = [r = std::move(rsp)] { return ToJson(r); };
    return a;
}

RuleAnswer StorageFailure() { return GameRules::Refuse(NetCode::ServerError, "storage failure"); }

RuleAnswer MissingPlayer() { return GameRules::Refuse(NetCode::BadToken, "unknown player"); }

// Colour experience level reached with a total, and the percent of the next level done.
// Row L of a colour holds the total experience at which L + 1 is reached.
int MagicLevel(const std::vector<MagicLevelRule>& rows, int64_t total) {
    int lv = 1;
    for (const auto& r : rows) {
        // Needs rows in level order from 1, as the walk stops at the first gap or unreached total.
        // With ExpAcc 100 and 250, a total of 99 is level 1, 100 is level 2 and 250 is level 3,
        // one above the last row.
        if (r.Level != lv || total < r.ExpAcc) break;
        ++lv;
    }
    return lv;
}

// Progress counts from the previous level's threshold, held in prev. With ExpAcc 100 and 250,
// level 2 and a total of 160 give 60 * 100 / 150 = 40. A level above the last row matches none and
// shows 100; the test against prev also keeps the divisor above 0.
int MagicProgress(const std::vector<MagicLevelRule>& rows, int lv, int64_t total) {
    int64_t prev = 0;
    for (const auto& r : rows) {
        if (r.Level == lv) {
            if (r.ExpAcc <= prev) return 100;
            return static_cast<int>(std::clamp<int64_t>((total - prev) * 100 / (r.ExpAcc - prev), 0, 100));
        }
        if (r.Level == lv - 1) prev = r.ExpAcc;
    }
    return 100;
}

// Keeps one entry for each prop in order of first appearance: awards of 5 and 3 of the same prop
// become a single entry of 8.
void Merge(ItemList& into, const ItemList& items) {
    for (const auto& i : items) {
        auto it =
            std::find_if(into.begin(), into.end(), [&](const auto& e) { return e.prop_id == i.prop_id; });
        if (it == into.end()) {
            into.push_back(i);
        } else {
            it->prop_num += i.prop_num;
        }
    }
}

}  // namespace

// Unlike Ok, this writes the body at once. The message is copied into the response first and moved
// into Why last, so the two steps cannot change places.
RuleAnswer GameRules::Refuse(int code, std::string message) {
    protocol::NetRsp rsp;
    rsp.code = code;
    rsp.message = message;
    RuleAnswer a;
    a.Code = code;
    a.Body = ToJson(rsp);
    a.Why = std::move(message);
    return a;
}

PlayerState GameRules::NewPlayerState() const {
    PlayerState s;
    // Complete accepts stage ids up to last_stage_id, so this unlocks the first level.
    s.last_stage_id = _tables.FirstLevelId();
    Grant(s, _tables.StartingBag());
    // These counters are always listed, so the client sees them from the first answer on.
    for (int prop : {kPropCoins, 2, kPropScoreMult, kPropStars, kPropTotalScore, kPropBoxes})
        AddItem(s, prop, 0);
    // Complete multiplies scores by this balance, so at 0 a player would never score. The
    // difference lifts 0 to 1 and a higher starting value is left alone.
    if (Owned(s, kPropScoreMult) < 1) AddItem(s, kPropScoreMult, 1 - Owned(s, kPropScoreMult));
    for (int c = 1; c <= kColorCount; ++c) s.colors.push_back({c, 1, 0});
    s.daily.counters.assign(kMetricCount, 0);
    s.totals.assign(kMetricCount, 0);
    return s;
}

// ---- login ---------------------------------------------------------------------------------

RuleAnswer GameRules::Login(StorageTx& tx, const Json& body, int64_t now) const {
    if (!HasString(body, "account_id") || !HasInt(body, "account_type")) {
        return Refuse(NetCode::BadRequest, "account_id and account_type are required");
    }
    protocol::LoginReq req;
    engine::json::FromJsonValue(body, req);
    // Sizes are in bytes, not characters, and are tested before the first query.
    if (req.account_id.empty() || req.account_id.size() > 128 || req.device_id.size() > 128 ||
        req.name.size() > 64 || req.avatar.size() > 512) {
        return Refuse(NetCode::BadRequest, "account fields out of range");
    }

    auto id = tx.FindAccount(req.account_id, req.account_type);
    if (!id) {
        // No id can mean a new account or a failed query; without this test a failed lookup would
        // go on to insert a player.
        if (tx.Failed()) return StorageFailure();
        PlayerRow row;
        row.AccountId = req.account_id;
        row.AccountType = req.account_type;
        row.Name = req.name.empty() ? "Guest" : req.name;
        row.Avatar = req.avatar;
        row.DeviceId = req.device_id;
        row.CreatedAt = now;
        row.LastLogin = now;
        row.State = ToJson(NewPlayerState());
        id = tx.InsertPlayer(row);
        if (!id) return StorageFailure();
    }
    // A row just inserted is loaded as well, so new and returning players share the path from here
    // on.
    auto l = Load(tx, *id, now);
    if (!l) return StorageFailure();
    // Taken before LastLogin is overwritten, because the answer reports the previous visit; for a
    // new player it equals now.
    const int64_t previousLogin = l->Row.LastLogin;
    // Empty fields leave the stored values alone, so a login without a name does not erase the one
    // on record.
    if (!req.name.empty()) l->Row.Name = req.name;
    if (!req.avatar.empty()) l->Row.Avatar = req.avatar;
    if (!req.device_id.empty()) l->Row.DeviceId = req.device_id;
    l->Row.LastLogin = now;

    const std::string token = TokenUtil::NewToken();
    if (token.empty()) return StorageFailure();
    // Storage receives the token's hash and expiry, while the token itself goes into the answer
    // alone.
    if (!Save(tx, *l) || !tx.DeleteExpiredTokens(*id, now) ||
        !tx.InsertToken(TokenUtil::HashToken(token), *id, now + _options.TokenTtlSeconds)) {
        return StorageFailure();
    }

    protocol::LoginRspData d;
    d.player_id = Clamp32(*id);
    d.name = l->Row.Name;
    d.avatar = l->Row.Avatar;
    d.login_token = token;
    d.firstLogin = UtcCalendar::DateTimeText(l->Row.CreatedAt);
    d.last_login = UtcCalendar::DateTimeText(previousLogin);
    // The offset is for display: player 42 is shown as 10000042.
    d.show_id = std::to_string(10000000 + *id);
    d.last_stage_id = l->State.last_stage_id;
    d.player_source_data = Bag(l->State);
    std::vector<protocol::PlayerColorLevelInfo> colors;
    for (const auto& c : l->State.colors) {
        protocol::PlayerColorLevelInfo info;
        info.color = c.c;
        info.level = c.lv;
        const AttLevelRule* att = _tables.FindAtt(c.c, c.lv);
        info.attack = att ? att->Attack : 0;
        // A row's UpNeed is the cost of leaving its level, so with no row above it the list is
        // sent empty.
        info.upgrade_props = (att && _tables.FindAtt(c.c, c.lv + 1)) ? att->UpNeed : ItemList{};
        colors.push_back(std::move(info));
    }
    d.player_color_level_data = std::move(colors);
    protocol::LoginRsp rsp;
    rsp.data = std::move(d);
    return Ok(rsp);
}

// ---- level end -----------------------------------------------------------------------------

RuleAnswer GameRules::Complete(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    using Proto = protocol::LvEndProto;
    // The body and its plausibility are settled before the player is loaded, so a malformed result
    // costs no query.
    for (const char* key : {"stage_id", "star_level", "is_success"}) {
        if (!HasInt(body, key)) return Refuse(NetCode::BadRequest, std::string(key) + " is required");
    }
    auto ops = body.find("operate_data");
    if (ops == body.end() || !ops->is_array()) return Refuse(NetCode::BadRequest, "operate_data is required");
    Proto::LvEndReq req;
    engine::json::FromJsonValue(body, req);

    // Plausibility: what one board of 10 x 10 cells can produce.
    if (req.is_success != 0 && req.is_success != 1)
        return Refuse(NetCode::Implausible, "is_success out of range");
    // Comes before the loop, so it bounds the work there and, together with the cell limit, the
    // sums.
    if (static_cast<int>(req.operate_data.size()) > S_MaxCrushes)
        return Refuse(NetCode::Implausible, "too many crushes");
    int64_t cells = 0, score = 0;
    // The extra slot lets color_id serve as the index. Cells of colour 0 count for the score but
    // earn no experience, so slot 0 stays 0.
    int64_t exp[kColorCount + 1] = {};
    for (const auto& crush : req.operate_data) {
        if (crush.color_data.empty() || crush.color_data.size() > kColorCount + 1) {
            return Refuse(NetCode::Implausible, "a crush without colours");
        }
        int64_t n = 0;
        for (const auto& c : crush.color_data) {
            if (c.color_id < 0 || c.color_id > kColorCount || c.color_num < 1 ||
                c.color_num > S_MaxCellsPerCrush) {
                return Refuse(NetCode::Implausible, "a crush with impossible cells");
            }
            n += c.color_num;
        }
        // Each entry passed the limit alone, but several colours share one crush, so their sum is
        // tested too.
        if (n > S_MaxCellsPerCrush) return Refuse(NetCode::Implausible, "a crush larger than the board");
        for (const auto& c : crush.color_data) {
            // Experience squares each colour's count while the score squares the whole group: 3
            // cells of one colour and 2 of another give 9 and 4 experience but 25 points.
            if (c.color_id >= 1) exp[c.color_id] += static_cast<int64_t>(c.color_num) * c.color_num;
        }
        cells += n;
        score += n * n;
    }
    // The first operand is widened so that three large int values cannot overflow while being
    // added.
    const int64_t bombs = int64_t{req.bar_bomb_total} + req.spherical_bomb_total + req.cross_bomb_total;
    const int64_t propUses = int64_t{req.reset_props_total} + req.hammer_props_total + req.color_props_total;
    // Each count is tested for its sign, since a negative one could offset a large one in the sum.
    if (req.bar_bomb_total < 0 || req.spherical_bomb_total < 0 || req.cross_bomb_total < 0 ||
        bombs > static_cast<int64_t>(req.operate_data.size())) {
        return Refuse(NetCode::Implausible, "more bombs than crushes");
    }
    if (req.reset_props_total < 0 || req.hammer_props_total < 0 || req.color_props_total < 0 ||
        propUses > S_MaxPropUses) {
        return Refuse(NetCode::Implausible, "prop uses out of range");
    }
    // With 20 cells and a maximum of 2 stars for a cell, 40 passes and 41 is refused.
    if (req.star_level < 0 || req.star_level > cells * _tables.MaxCellStars()) {
        return Refuse(NetCode::Implausible, "more stars than crushed cells");
    }

    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    PlayerState& s = l->State;
    const LevelRule* level = _tables.FindLevel(req.stage_id);
    // Equality passes, because last_stage_id is the newest unlocked level and not the last one
    // won.
    if (!level || req.stage_id > s.last_stage_id) return Refuse(NetCode::LevelLocked, "level not unlocked");

    // The score exactly as the client counts it: group size squared times the multiplier.
    score *= std::max<int64_t>(0, Owned(s, kPropScoreMult));
    ItemList stageReward;
    const bool win = req.is_success == 1;
    const int stars = std::min(req.star_level, 3);
    if (win) {
        // A stage gets its record with the first win, so having none marks this win as the first.
        auto it = std::find_if(s.stages.begin(), s.stages.end(),
                               [&](const StateStage& e) { return e.s == req.stage_id; });
        const bool firstWin = it == s.stages.end();
        if (firstWin) {
            s.stages.push_back({req.stage_id, 0});
            // push_back can move the elements and invalidate the iterator, so it is taken anew.
            it = s.stages.end() - 1;
        }
        // Only an improvement on the best result is paid: a 2-star level won again with 3 adds 1
        // star, and with 1 adds none.
        if (stars > it->st) {
            AddItem(s, kPropStars, stars - it->st);
            it->st = stars;
        }
        if (req.stage_id == s.last_stage_id) {
            const int next = _tables.NextLevelId(req.stage_id);
            // When NextLevelId gives 0, the mark moves one past the level just won, so winning
            // that level again does not advance it a second time.
            s.last_stage_id = next != 0 ? next : req.stage_id + 1;
        }
        for (int awardId : firstWin ? level->FirstAwardIds : level->RepeatAwardIds) {
            // An award id that is not found is skipped and the rest of the reward stands.
            if (const ItemList* award = _tables.FindAward(awardId)) Merge(stageReward, *award);
        }
        Grant(s, stageReward);
    }
    // Outside the win branch, so a lost level adds its score too.
    AddItem(s, kPropTotalScore, score);

    std::vector<Proto::MagicData> magic;
    for (int c = 1; c <= kColorCount; ++c) {
        if (exp[c] <= 0) continue;
        StateColor& color = Color(s, c);
        const auto& rows = _tables.MagicLevels(c);
        Proto::MagicData m;
        m.color = c;
        // The start level is read before the experience is added and the end level after it; the
        // span between them decides the rewards.
        m.start_level = MagicLevel(rows, color.exp);
        color.exp += exp[c];
        m.end_level = MagicLevel(rows, color.exp);
        m.exp_progress = MagicProgress(rows, m.end_level, color.exp);
        m.exp = Clamp32(exp[c]);
        ItemList reward;
        for (const auto& r : rows) {
            // Row L pays for reaching L + 1, so the start level is included and the end level is
            // not: going from 2 to 4 pays rows 2 and 3.
            if (r.Level >= m.start_level && r.Level < m.end_level) Merge(reward, r.UpOut);
        }
        Grant(s, reward);
        m.reward = std::move(reward);
        magic.push_back(std::move(m));
    }

    Count(s, Metric::LevelsPlayed, 1);
    Count(s, Metric::LevelsWon, win ? 1 : 0);
    Count(s, Metric::CellsCrushed, cells);
    Count(s, Metric::BombsMade, bombs);
    Count(s, Metric::PropsUsed, propUses);
    // Counts the stars of each win, replays included, whereas the star balance above takes only
    // improvements.
    Count(s, Metric::StarsEarned, win ? stars : 0);
    Count(s, Metric::ScoreEarned, score);

    // The total board gets the player's whole balance, while the weekly and daily boards below get
    // this result's score under the key of their period.
    if (!Save(tx, *l) || !tx.SetScore(Board::Total, 0, playerId, Owned(s, kPropTotalScore)))
        return StorageFailure();
    if (score > 0 && (!tx.AddScore(Board::Weekly, UtcCalendar::IsoWeekKey(now), playerId, score) ||
                      !tx.AddScore(Board::Daily, UtcCalendar::DayNumber(now), playerId, score))) {
        return StorageFailure();
    }

    Proto::LvEndRsp rsp;
    Proto::LvEndRspData d;
    d.last_stage_id = s.last_stage_id;
    d.stage_reward = std::move(stageReward);
    d.color_magic = std::move(magic);
    rsp.data = std::move(d);
    rsp.player_source_data = Bag(s);
    return Ok(rsp);
}

// ---- consumption ---------------------------------------------------------------------------

RuleAnswer GameRules::Consume(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    auto props = body.find("props");
    // Exactly one entry is demanded, because a scene has a single price and front() below needs an
    // element.
    if (props == body.end() || !props->is_array() || props->size() != 1 || !HasInt(body, "scenes")) {
        return Refuse(NetCode::BadRequest, "one consumed prop and its scene are required");
    }
    protocol::SyncConsumeReq req;
    engine::json::FromJsonValue(body, req);
    const auto item = req.props.front();
    int propForScene = 0;
    switch (req.scenes) {
        case protocol::ConsumeScene::Revive:
            // 0 means that no prop fits, which sends a revive to the coins-only test below.
            propForScene = 0;
            break;
        case protocol::ConsumeScene::Switch:
            propForScene = 11;
            break;
        case protocol::ConsumeScene::Hammer:
            propForScene = 13;
            break;
        case protocol::ConsumeScene::Discolor:
            propForScene = 12;
            break;
        default:
            return Refuse(NetCode::BadRequest, "unknown consumption scene");
    }
    // Only the configured prices: the prop itself once, or coins at its price (revive: 100 coins).
    bool priced = false;
    if (propForScene == 0) {
        priced = item.prop_id == kPropCoins && item.prop_num == kReviveCoins;
    } else {
        // Switching, hammering and discoloring can be paid in two ways, for example one prop 13 or
        // its coin price for a hammer. The amount must match exactly.
        priced = (item.prop_id == propForScene && item.prop_num == 1) ||
                 (item.prop_id == kPropCoins && item.prop_num == _tables.CoinPrice(propForScene));
    }
    if (!priced) return Refuse(NetCode::NotEnoughItems, "not the configured price");

    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    // Compared before the subtraction, since AddItem would stop at 0 and let the purchase through.
    if (Owned(l->State, item.prop_id) < item.prop_num)
        return Refuse(NetCode::NotEnoughItems, "not enough items");
    AddItem(l->State, item.prop_id, -static_cast<int64_t>(item.prop_num));
    if (!Save(tx, *l)) return StorageFailure();
    protocol::SyncConsumeRsp rsp;
    rsp.player_source_data = Bag(l->State);
    return Ok(rsp);
}

// ---- colour upgrade ------------------------------------------------------------------------

RuleAnswer GameRules::UpgradeColor(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "color")) return Refuse(NetCode::BadRequest, "color is required");
    // Read as 64 bits and tested before narrowing, so a huge number cannot wrap into the range 1
    // to 5.
    const int64_t c = body["color"].get<int64_t>();
    if (c < 1 || c > kColorCount) return Refuse(NetCode::BadRequest, "color out of range");
    const int color = static_cast<int>(c);
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    StateColor& sc = Color(l->State, color);
    const AttLevelRule* cur = _tables.FindAtt(color, sc.lv);
    const AttLevelRule* next = _tables.FindAtt(color, sc.lv + 1);
    // cur holds the price and next shows that a higher level exists, so both are needed before
    // anything is taken.
    if (!cur || !next) return Refuse(NetCode::NotReached, "highest level reached");
    // The whole cost is tested before the first item is taken, so a refusal leaves nothing partly
    // paid.
    if (!Covers(l->State, cur->UpNeed)) return Refuse(NetCode::NotEnoughItems, "not enough items");
    for (const auto& i : cur->UpNeed) AddItem(l->State, i.prop_id, -static_cast<int64_t>(i.prop_num));
    sc.lv += 1;
    if (!Save(tx, *l)) return StorageFailure();
    protocol::UserAttRspData d;
    d.level = sc.lv;
    d.color = color;
    d.attack = next->Attack;
    // sc.lv is already raised here: an upgrade from 3 to 4 shows the attack of level 4 and the
    // cost of reaching 5, or an empty list if there is no level 5.
    d.upgrade_props = _tables.FindAtt(color, sc.lv + 1) ? next->UpNeed : ItemList{};
    protocol::UserAttRsp rsp;
    rsp.data = std::move(d);
    rsp.player_source_data = Bag(l->State);
    return Ok(rsp);
}

// ---- star boxes ----------------------------------------------------------------------------

RuleAnswer GameRules::BoxList(StorageTx& tx, int64_t playerId, const Json&, int64_t now) const {
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    const auto& boxes = _tables.Boxes();
    const int64_t opened = Owned(l->State, kPropBoxes);
    // The bar slides along the boxes: it starts at the last opened box once more than one is open.
    const int64_t last = std::max<int64_t>(0, static_cast<int64_t>(boxes.size()) - 3);
    // With 10 boxes last is 7, so 0 or 1 opened starts at index 0, 4 opened at 3, and 9 or 10
    // opened at 7. With fewer than three boxes it starts at 0 and the loop's second bound ends the
    // list.
    const int64_t start = std::clamp<int64_t>(opened - 1, 0, last);
    std::vector<protocol::StarBoxProgressInfo> list;
    for (int64_t i = start; i < start + 3 && i < static_cast<int64_t>(boxes.size()); ++i) {
        list.push_back({boxes[static_cast<size_t>(i)].Number, boxes[static_cast<size_t>(i)].StarTotal});
    }
    protocol::StarBoxListRsp rsp;
    rsp.data = std::move(list);
    return Ok(rsp);
}

RuleAnswer GameRules::BoxClaim(StorageTx& tx, int64_t playerId, const Json&, int64_t now) const {
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    const auto& boxes = _tables.Boxes();
    const int64_t opened = Owned(l->State, kPropBoxes);
    if (opened >= static_cast<int64_t>(boxes.size()))
        return Refuse(NetCode::AlreadyClaimed, "every box is open");
    // Boxes open in table order, so the number already opened is also the index of the next one,
    // and the request need not name a box.
    const BoxRule& box = boxes[static_cast<size_t>(opened)];
    // StarTotal is a threshold and not a price: the stars are compared but never taken from the
    // bag.
    if (Owned(l->State, kPropStars) < box.StarTotal) return Refuse(NetCode::NotReached, "not enough stars");
    Grant(l->State, box.Award);
    AddItem(l->State, kPropBoxes, 1);
    if (!Save(tx, *l)) return StorageFailure();
    protocol::StarBoxRewardRsp rsp;
    protocol::StarBoxRewardData d;
    d.award = box.Award;
    rsp.data = std::move(d);
    rsp.player_source_data = Bag(l->State);
    return Ok(rsp);
}

// ---- sign-in -------------------------------------------------------------------------------

namespace {
// Which calendar day is next: the cycle restarts after its last day.
struct SignInView {
    bool ClaimedToday = false;
    int Claimed = 0;  // days of the shown cycle already claimed
};

// A finished cycle stays complete for the rest of its last day and restarts afterwards: with 7
// days and a cycle of 7, Claimed is 7 if last_day is today and 0 otherwise. Missed days do not
// reset the cycle, since last_day is tested only for being today.
SignInView ViewSignIn(const StateSignIn& s, int64_t today, size_t days) {
    SignInView v;
    v.ClaimedToday = s.last_day == today;
    v.Claimed = s.cycle;
    if (!v.ClaimedToday && s.cycle >= static_cast<int>(days)) v.Claimed = 0;
    return v;
}
}  // namespace

RuleAnswer GameRules::SignInList(StorageTx& tx, int64_t playerId, const Json&, int64_t now) const {
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    const auto& days = _tables.SignInDays();
    const SignInView v = ViewSignIn(l->State.sign_in, UtcCalendar::DayNumber(now), days.size());
    std::vector<protocol::SignInInfo> list;
    for (size_t i = 0; i < days.size(); ++i) {
        protocol::SignInInfo info;
        info.day = days[i].Day;
        const int idx = static_cast<int>(i);
        // 2 is claimed, 1 can be claimed now and 0 is neither. With 3 claimed and none today,
        // indexes 0 to 2 show 2, index 3 shows 1 and the rest 0; after today's claim no day shows
        // 1.
        info.status = idx < v.Claimed ? 2 : (idx == v.Claimed && !v.ClaimedToday ? 1 : 0);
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
    const int64_t special = body["is_special"].get<int64_t>();
    if (special != 0 && special != 1) return Refuse(NetCode::BadRequest, "is_special out of range");
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    const auto& days = _tables.SignInDays();
    const int64_t today = UtcCalendar::DayNumber(now);
    const SignInView v = ViewSignIn(l->State.sign_in, today, days.size());
    if (v.ClaimedToday) return Refuse(NetCode::AlreadyClaimed, "already signed in today");
    if (days.empty()) return Refuse(NetCode::NotReached, "no calendar");
    // The index is in range: an empty calendar has been refused, and so has a claim made today,
    // the one case where Claimed can equal days.size().
    const SignInDayRule& day = days[static_cast<size_t>(v.Claimed)];
    if (special == 1 && !day.Special) return Refuse(NetCode::NotReached, "this day cannot be doubled");
    const int multiple = special == 1 ? 2 : 1;
    Grant(l->State, day.Award, multiple);
    // Counted from the view and not from the stored cycle, so after a full cycle of 7 the next
    // claim stores 1 and not 8.
    l->State.sign_in.cycle = v.Claimed + 1;
    l->State.sign_in.last_day = today;
    Count(l->State, Metric::SignIns, 1);
    if (!Save(tx, *l)) return StorageFailure();
    protocol::SignInRsp rsp;
    protocol::SignInDataRsp d;
    d.multiple = multiple;
    // The answer names the single award with the multiple beside it, while the bag already holds
    // the multiplied amount.
    d.award = day.Award;
    rsp.data = std::move(d);
    rsp.player_source_data = Bag(l->State);
    return Ok(rsp);
}

// ---- tasks and achievements ----------------------------------------------------------------

namespace {
int64_t MetricValue(const std::vector<int64_t>& counters, int metric) {
    // A metric number outside the list reads as 0, which leaves a positive target unreached,
    // instead of indexing outside the vector.
    if (metric < 1 || metric > kMetricCount) return 0;
    return counters[static_cast<size_t>(metric - 1)];
}

// Serves both the list and the claim's answer; the claim calls it after recording the task, so the
// line then shows status 1.
protocol::TaskInfo TaskLine(const TaskRule& t, const PlayerState& s) {
    protocol::TaskInfo info;
    info.task_id = t.TaskId;
    info.task_num = Clamp32(MetricValue(s.daily.counters, t.Metric));
    info.num = t.Target;
    const auto& claimed = s.daily.claimed_tasks;
    info.status = std::find(claimed.begin(), claimed.end(), t.TaskId) != claimed.end() ? 1 : 0;
    info.award = t.Award;
    return info;
}

// The number of levels claimed is also the index of the next one in the chain.
int ClaimedLevels(const PlayerState& s, int achievementId) {
    for (const auto& a : s.achievements) {
        if (a.a == achievementId) return a.lv;
    }
    return 0;
}

protocol::AchievementInfo AchievementLine(int id, const AchievementLevelRule& r, const PlayerState& s) {
    protocol::AchievementInfo info;
    info.achievement_id = id;
    info.achievement_level = r.Level;
    // An achievement's id doubles as the number of the metric it follows.
    info.achievement_total = Clamp32(MetricValue(s.totals, id));
    info.num = r.Target;
    info.award = r.Award;
    return info;
}
}  // namespace

RuleAnswer GameRules::TaskList(StorageTx& tx, int64_t playerId, const Json&, int64_t now) const {
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    protocol::TaskData tasks;
    tasks.task_list.emplace();
    for (const auto& t : _tables.Tasks()) tasks.task_list->push_back(TaskLine(t, l->State));
    protocol::AchievementData achs;
    achs.achievement_list.emplace();
    for (const auto& [id, chain] : _tables.Achievements()) {
        const size_t claimed = static_cast<size_t>(ClaimedLevels(l->State, id));
        // A finished chain is no longer listed.
        if (claimed < chain.size())
            achs.achievement_list->push_back(AchievementLine(id, chain[claimed], l->State));
    }
    protocol::TaskDataRsp d;
    d.task_list = std::move(tasks);
    d.achievement_list = std::move(achs);
    protocol::TaskRsp rsp;
    rsp.data = std::move(d);
    return Ok(rsp);
}

RuleAnswer GameRules::TaskClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "task_id")) return Refuse(NetCode::BadRequest, "task_id is required");
    // Clamped and not cast, so an id beyond the int range cannot wrap onto a real task.
    const TaskRule* task = _tables.FindTask(Clamp32(body["task_id"].get<int64_t>()));
    if (!task) return Refuse(NetCode::BadRequest, "unknown task");
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    auto& claimed = l->State.daily.claimed_tasks;
    if (std::find(claimed.begin(), claimed.end(), task->TaskId) != claimed.end()) {
        return Refuse(NetCode::AlreadyClaimed, "task claimed today");
    }
    // Load has already cleared the counters of an earlier day, so only today's progress can meet
    // the target.
    if (MetricValue(l->State.daily.counters, task->Metric) < task->Target)
        return Refuse(NetCode::NotReached, "task not reached");
    claimed.push_back(task->TaskId);
    Grant(l->State, task->Award);
    if (!Save(tx, *l)) return StorageFailure();
    protocol::TaskRewardRsp rsp;
    rsp.data = TaskLine(*task, l->State);
    rsp.player_source_data = Bag(l->State);
    return Ok(rsp);
}

RuleAnswer GameRules::AchievementClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "achievement_id")) return Refuse(NetCode::BadRequest, "achievement_id is required");
    const int id = Clamp32(body["achievement_id"].get<int64_t>());
    auto chainIt = _tables.Achievements().find(id);
    if (chainIt == _tables.Achievements().end()) return Refuse(NetCode::BadRequest, "unknown achievement");
    const auto& chain = chainIt->second;
    auto l = Load(tx, playerId, now);
    if (!l) return tx.Failed() ? StorageFailure() : MissingPlayer();
    const size_t claimed = static_cast<size_t>(ClaimedLevels(l->State, id));
    if (claimed >= chain.size()) return Refuse(NetCode::AlreadyClaimed, "achievement finished");
    // One claim pays one level, the lowest unclaimed: a total that passes three targets takes
    // three claims.
    const AchievementLevelRule& level = chain[claimed];
    if (MetricValue(l->State.totals, id) < level.Target)
        return Refuse(NetCode::NotReached, "achievement not reached");
    auto it = std::find_if(l->State.achievements.begin(), l->State.achievements.end(),
                           [id](const StateAchievement& a) { return a.a == id; });
    if (it == l->State.achievements.end()) {
        l->State.achievements.push_back({id, 0});
        it = l->State.achievements.end() - 1;
    }
    it->lv = static_cast<int>(claimed) + 1;
    Grant(l->State, level.Award);
    if (!Save(tx, *l)) return StorageFailure();
    protocol::AchievemntRewardData d;
    d.last_achievement = AchievementLine(id, level, l->State);
    if (claimed + 1 < chain.size()) d.next_achievement = AchievementLine(id, chain[claimed + 1], l->State);
    protocol::AchievemntRewardRsp rsp;
    rsp.data = std::move(d);
    rsp.player_source_data = Bag(l->State);
    return Ok(rsp);
}

// ---- rankings ------------------------------------------------------------------------------

RuleAnswer GameRules::Rank(StorageTx& tx, int64_t playerId, Board board, int64_t now) const {
    // The total board keeps one period, 0; the others change key with the UTC week or day, which
    // separates both their scores and their cache entries.
    const int64_t period = board == Board::Total    ? 0
                           : board == Board::Weekly ? UtcCalendar::IsoWeekKey(now)
                                                    : UtcCalendar::DayNumber(now);
    // The cache's age is measured on a steady clock, because now is supplied by the caller as
    // calendar time and the system's calendar clock can be set back.
    const double clock =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto key = std::make_pair(static_cast<int>(board), period);
    std::string lines;
    {
        // Held only to copy the list out; the query below runs unlocked, so a slow database does
        // not hold up readers of a fresh entry. Requests that miss together each query, and the
        // last to finish leaves its list in the cache.
        std::lock_guard<std::mutex> lock(_rankMutex);
        auto it = _rankCache.find(key);
        if (it != _rankCache.end() && clock - it->second.ReadAt < _options.RankCacheSeconds)
            lines = it->second.LinesJson;
    }
    // Empty text means a miss, since a ranking without players is still written as a JSON array.
    if (lines.empty()) {
        auto rows = tx.TopScores(board, period, _options.RankSize);
        if (tx.Failed()) return StorageFailure();
        std::vector<protocol::RankPlayerInfo> top;
        int rank = 0;
        // Ranks follow row order from 1, so players with equal scores get different ranks in this
        // list.
        for (const auto& r : rows) top.push_back({r.Name, r.Avatar, Clamp32(r.Score), ++rank});
        lines = ToJson(top);
        std::lock_guard<std::mutex> lock(_rankMutex);
        // Old periods (yesterday, last week) fall out as new ones come in.
        for (auto it = _rankCache.begin(); it != _rankCache.end();) {
            // Continues from the iterator that erase returns, as the erased one can no longer be
            // advanced.
            it = clock - it->second.ReadAt > 60.0 ? _rankCache.erase(it) : std::next(it);
        }
        _rankCache[key] = CachedTop{clock, lines};
    }
    // The player's own rank is queried for each request, so it can be newer than the cached list
    // beside it.
    auto own = tx.RankOf(board, period, playerId);
    if (tx.Failed()) return StorageFailure();
    protocol::RankData d;
    if (own) {
        d.player_rank = Clamp32(own->first);
        d.player_score = Clamp32(own->second);
    }
    // The answer as the record writer would write it, with the shared top list spliced in
    // instead of being written again for every reader.
    RuleAnswer a;
    // The closure owns its data, so Write can run after this call has returned. The pieces need no
    // escaping: two are numbers and lines is already JSON.
    a.Write = [d, lines = std::move(lines)] {
        std::string head =
            "{\"code\":0,\"message\":\"ok\",\"data\":{\"player_rank\":" + std::to_string(d.player_rank) +
            ",\"player_score\":" + std::to_string(d.player_score) + ",\"rank_arr\":";
        return head + lines + "}}";
    };
    return a;
}

}  // namespace server
