// Playing levels: the level end, the consumption of props and coins in a level, the colour upgrade.
#include <algorithm>

#include "protocol/lv_end_proto.h"
#include "protocol/net_code.h"
#include "protocol/prop_id.h"
#include "protocol/sync_consume_proto.h"
#include "protocol/user_att_proto.h"
#include "server/game_rules.h"
#include "server/level_report.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/request_fields.h"
#include "server/utc_calendar.h"
#include "server/wire_int.h"

namespace server {

namespace NetCode = protocol::NetCode;
namespace PropId = protocol::PropId;

namespace {
constexpr int kReviveCoins = 100;
// Revives paid for whose replay was never reported (a lost report) stop adding up here.
constexpr int kMaxHeldRevives = 3;

// Colour experience level reached with a total, and the percent of the next level done.
// Row L of a colour holds the total experience at which L + 1 is reached.
int MagicLevel(const std::vector<MagicLevelRule>& rows, int64_t total) {
    // Climbs from level 1 one row at a time, so the rows must be in ascending level order; a gap
    // in the levels ends the climb. With totals of 100 and 250 in rows 1 and 2, an experience of
    // 120 passes the first row, stops at the second and gives level 2.
    int lv = 1;
    for (const auto& r : rows) {
        if (r.Level != lv || total < r.ExpAcc) break;
        ++lv;
    }
    return lv;
}

// Measures progress between the totals of the previous row and the row of lv. With rows of 100 and
// 250, level 2 and a total of 120 give 20 * 100 / 150 = 13 percent.
int MagicProgress(const std::vector<MagicLevelRule>& rows, int lv, int64_t total) {
    int64_t prev = 0;
    for (const auto& r : rows) {
        if (r.Level == lv) {
            // A row that asks for no more than the one before it leaves no span to divide by, so
            // the level counts as done.
            if (r.ExpAcc <= prev) return 100;
            return static_cast<int>(std::clamp<int64_t>((total - prev) * 100 / (r.ExpAcc - prev), 0, 100));
        }
        // Relies on row lv - 1 coming before row lv; for level 1 there is no such row and the span
        // starts at 0.
        if (r.Level == lv - 1) prev = r.ExpAcc;
    }
    // No row for this level means there is no next level to fill, so the bar is shown full.
    return 100;
}
}  // namespace

// ---- level end -----------------------------------------------------------------------------

RuleAnswer GameRules::Complete(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    LevelReport report;
    if (auto refusal = LevelReport::Read(body, _tables, report); refusal.Code != NetCode::Ok) return refusal;
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    const LevelRule* level = _tables.FindLevel(report.Req.stage_id);
    if (!level || report.Req.stage_id > player.State.last_stage_id)
        return Refuse(NetCode::LevelLocked, "level not unlocked");
    // A paid revive lets this report carry its bonus, once.
    const bool revive = player.State.revives > 0;
    const int64_t scoreMult = PlayerBag::Owned(player.State, PropId::ScoreMult);
    if (auto refusal = report.CheckEarned(*level, player.State, scoreMult, revive, _tables);
        refusal.Code != NetCode::Ok)
        return refusal;
    if (revive) --player.State.revives;
    // A report spends the discolor uses it counts; those of a level whose report is still to
    // come (one the client keeps while the server cannot be reached) stay for it.
    player.State.discolors = static_cast<int>(
        std::max<int64_t>(0, player.State.discolors - int64_t{report.Req.color_props_total}));
    return ApplyResult(tx, player, report, now);
}

// Makes all changes on the loaded state first, then writes them with one Save and puts the scores
// on the boards in the same transaction. A failure on the way answers StorageFailure, so the job
// in GameServer::Handle reports that nothing is to be kept.
RuleAnswer GameRules::ApplyResult(StorageTx& tx, PlayerRecord& player, const LevelReport& report,
                                  int64_t now) const {
    using Proto = protocol::LvEndProto;
    PlayerState& s = player.State;
    PlayerBag bag(s);
    const int stageId = report.Req.stage_id;
    const LevelRule& level = *_tables.FindLevel(stageId);

    // The score exactly as the client counts it: group size squared times the multiplier.
    const int64_t score = report.Score(bag.Owned(PropId::ScoreMult));
    ItemList stageReward;
    const bool win = report.Win();
    const int stars = report.Stars();
    if (win) {
        auto it = std::find_if(s.stages.begin(), s.stages.end(),
                               [&](const StateStage& e) { return e.stage_id == stageId; });
        // Taken before the entry is added, since afterwards the level would look already won and
        // the first-win awards would be lost.
        const bool firstWin = it == s.stages.end();
        if (firstWin) {
            s.stages.push_back({stageId, 0});
            // push_back may move the elements, so the iterator is taken anew.
            it = s.stages.end() - 1;
        }
        // Only the improvement is paid out: a level held with 1 star and won with 3 adds 2, and a
        // weaker replay adds nothing. A first win starts from 0 and adds all its stars.
        if (stars > it->stars) {
            bag.Add(PropId::Stars, stars - it->stars);
            it->stars = stars;
        }
        // Only a win on the furthest level unlocks another one; a won replay of an earlier level
        // leaves last_stage_id alone. If the table names no next level, the id still moves one
        // past the level just won.
        if (stageId == s.last_stage_id) {
            const int next = _tables.NextLevelId(stageId);
            s.last_stage_id = next != 0 ? next : stageId + 1;
        }
        for (int awardId : firstWin ? level.FirstAwardIds : level.RepeatAwardIds) {
            // Award ids that the table doesn't know are skipped, and the rest of the reward is
            // still granted.
            if (const ItemList* award = _tables.FindAward(awardId)) MergeItems(stageReward, *award);
        }
        bag.Grant(stageReward);
    }
    // Outside the win branch: a lost level adds its score to the total as well.
    bag.Add(PropId::TotalScore, score);

    std::vector<Proto::MagicData> magic;
    for (int c = 1; c <= kColorCount; ++c) {
        // Colours are numbered from 1 and index Exp directly, so this loop doesn't read element 0.
        const int64_t exp = report.Exp[static_cast<size_t>(c)];
        if (exp <= 0) continue;
        StateColor& color = player.Color(c);
        const auto& rows = _tables.MagicLevels(c);
        Proto::MagicData m;
        m.color = c;
        // The start level has to be read before the experience is added, or no level-up would ever
        // be seen.
        m.start_level = MagicLevel(rows, color.exp);
        color.exp += exp;
        m.end_level = MagicLevel(rows, color.exp);
        m.exp_progress = MagicProgress(rows, m.end_level, color.exp);
        m.exp = WireInt(exp);
        ItemList reward;
        for (const auto& r : rows) {
            // Row L pays for leaving level L, so going from level 1 to 3 merges the rewards of
            // rows 1 and 2. Several levels gained in one report are all paid.
            if (r.Level >= m.start_level && r.Level < m.end_level) MergeItems(reward, r.UpOut);
        }
        // Granted before the list is moved into the answer, which leaves it without its content.
        bag.Grant(reward);
        m.reward = std::move(reward);
        magic.push_back(std::move(m));
    }

    player.Count(Metric::LevelsPlayed, 1);
    player.Count(Metric::LevelsWon, win ? 1 : 0);
    player.Count(Metric::CellsCrushed, report.Cells);
    player.Count(Metric::BombsMade, report.Bombs);
    player.Count(Metric::PropsUsed, report.PropUses);
    // Counts every star of a won run, unlike the bag above: repeating a 3-star win adds 3 here and
    // nothing there.
    player.Count(Metric::StarsEarned, win ? stars : 0);
    player.Count(Metric::ScoreEarned, score);

    const int64_t playerId = player.Row.PlayerId;
    // The total board is set to the player's whole total, while the weekly and daily boards below
    // have this run's score added to them.
    if (!player.Save(tx) || !tx.SetScore(Board::Total, 0, playerId, bag.Owned(PropId::TotalScore), now))
        return StorageFailure();
    // A run without score makes no weekly or daily entry.
    if (score > 0 && (!tx.AddScore(Board::Weekly, UtcCalendar::IsoWeekKey(now), playerId, score, now) ||
                      !tx.AddScore(Board::Daily, UtcCalendar::DayNumber(now), playerId, score, now))) {
        return StorageFailure();
    }

    Proto::LvEndRsp rsp;
    Proto::LvEndRspData d;
    d.last_stage_id = s.last_stage_id;
    d.stage_reward = std::move(stageReward);
    d.color_magic = std::move(magic);
    rsp.data = std::move(d);
    rsp.player_source_data = bag.List();
    RuleAnswer answer = Ok(rsp);
    // This server's rankings show the scores once they are committed; other servers sharing the
    // database read them back within their refresh.
    answer.AfterCommit = [this, playerId, total = bag.Owned(PropId::TotalScore), score,
                          week = UtcCalendar::IsoWeekKey(now), day = UtcCalendar::DayNumber(now),
                          name = player.Row.Name, avatar = player.Row.Avatar] {
        // The flag differs as the storage calls above do: the total is handed over whole, the week
        // and the day get only this run's score. The closure holds copies, since the player record
        // is gone when Handle calls it after the transaction.
        _ranks.Apply(Board::Total, 0, playerId, total, false, name, avatar);
        if (score <= 0) return;
        _ranks.Apply(Board::Weekly, week, playerId, score, true, name, avatar);
        _ranks.Apply(Board::Daily, day, playerId, score, true, name, avatar);
    };
    return answer;
}

// ---- consumption ---------------------------------------------------------------------------

RuleAnswer GameRules::Consume(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    auto props = body.find("props");
    if (props == body.end() || !props->is_array() || props->size() != 1 || !HasInt(body, "scenes")) {
        return Refuse(NetCode::BadRequest, "one consumed prop and its scene are required");
    }
    protocol::SyncConsumeReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    const auto item = req.props.front();
    int propForScene = 0;
    switch (req.scenes) {
        case protocol::ConsumeScene::Revive:
            propForScene = 0;
            break;
        case protocol::ConsumeScene::Switch:
            propForScene = PropId::Switch;
            break;
        case protocol::ConsumeScene::Hammer:
            propForScene = PropId::Hammer;
            break;
        case protocol::ConsumeScene::Discolor:
            propForScene = PropId::Discolor;
            break;
        default:
            return Refuse(NetCode::BadRequest, "unknown consumption scene");
    }
    // Only the configured prices: the prop itself once, or coins at its price (revive: 100 coins).
    bool priced = false;
    if (propForScene == 0) {
        priced = item.prop_id == PropId::Coins && item.prop_num == kReviveCoins;
    } else {
        priced = (item.prop_id == propForScene && item.prop_num == 1) ||
                 (item.prop_id == PropId::Coins && item.prop_num == _tables.CoinPrice(propForScene));
    }
    if (!priced) return Refuse(NetCode::NotEnoughItems, "not the configured price");

    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    PlayerBag bag(player.State);
    if (bag.Owned(item.prop_id) < item.prop_num) return Refuse(NetCode::NotEnoughItems, "not enough items");
    bag.Add(item.prop_id, -static_cast<int64_t>(item.prop_num));
    // The client reports a hammer or discolor bought with coins once more when it is used: the
    // coins buy one, which that report then takes. A switch is used on the spot and not reported again.
    const bool buysOne = item.prop_id == PropId::Coins && (req.scenes == protocol::ConsumeScene::Hammer ||
                                                           req.scenes == protocol::ConsumeScene::Discolor);
    if (buysOne) bag.Add(propForScene, 1);
    if (req.scenes == protocol::ConsumeScene::Revive)
        player.State.revives = std::min(player.State.revives + 1, kMaxHeldRevives);
    // A use of the discolor takes the prop itself; coins only buy one, which its use then takes.
    if (req.scenes == protocol::ConsumeScene::Discolor && item.prop_id == PropId::Discolor)
        player.State.discolors = std::min(player.State.discolors + 1, LevelReport::S_MaxPropUses);
    if (!player.Save(tx)) return StorageFailure();
    protocol::SyncConsumeRsp rsp;
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

// ---- colour upgrade ------------------------------------------------------------------------

RuleAnswer GameRules::UpgradeColor(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "color")) return Refuse(NetCode::BadRequest, "color is required");
    protocol::UserAttReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    const int color = req.color;
    if (color < 1 || color > kColorCount) return Refuse(NetCode::BadRequest, "color out of range");
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    PlayerBag bag(player.State);
    StateColor& sc = player.Color(color);
    // The current row holds the price of leaving the level, and the next row proves that there is
    // a level to reach. Both must exist before anything is taken.
    const AttLevelRule* cur = _tables.FindAtt(color, sc.lv);
    const AttLevelRule* next = _tables.FindAtt(color, sc.lv + 1);
    if (!cur || !next) return Refuse(NetCode::NotReached, "highest level reached");
    // The whole price is checked before Take, so an upgrade short of one item takes none of the
    // others.
    if (!bag.Covers(cur->UpNeed)) return Refuse(NetCode::NotEnoughItems, "not enough items");
    bag.Take(cur->UpNeed);
    sc.lv += 1;
    if (!player.Save(tx)) return StorageFailure();
    protocol::UserAttRspData d;
    d.level = sc.lv;
    d.color = color;
    d.attack = next->Attack;
    // Shows the price of the following upgrade. Going from 4 to 5, next is row 5, and its price is
    // sent only if row 6 exists; at the top the list is empty.
    d.upgrade_props = _tables.FindAtt(color, sc.lv + 1) ? next->UpNeed : ItemList{};
    protocol::UserAttRsp rsp;
    rsp.data = std::move(d);
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

}  // namespace server
