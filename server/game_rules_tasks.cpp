// Daily tasks and lifetime achievement chains, both counted by metric.
#include <algorithm>

#include "protocol/net_code.h"
#include "protocol/task_proto.h"
#include "server/game_rules.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/request_fields.h"
#include "server/wire_int.h"

namespace server {

namespace NetCode = protocol::NetCode;

namespace {
// Metrics are numbered from 1 and the counters from 0, so metric 1 reads counters[0]. A metric
// outside the range reads as 0 instead of past the counters, which leaves a rule with a positive
// target unreached. The counters must hold kMetricCount entries.
int64_t MetricValue(const std::vector<int64_t>& counters, int metric) {
    if (metric < 1 || metric > kMetricCount) return 0;
    return counters[static_cast<size_t>(metric - 1)];
}

protocol::TaskInfo TaskLine(const TaskRule& t, const PlayerState& s) {
    protocol::TaskInfo info;
    info.task_id = t.TaskId;
    info.task_num = WireInt(MetricValue(s.daily.counters, t.Metric));
    info.num = t.Target;
    const auto& claimed = s.daily.claimed_tasks;
    // Status 1 means claimed, not reached: a task that is done but unclaimed still shows 0, and
    // only task_num against num tells that it can be claimed.
    info.status = std::find(claimed.begin(), claimed.end(), t.TaskId) != claimed.end() ? 1 : 0;
    info.award = t.Award;
    return info;
}

// The number of levels claimed is also the index of the next one in its chain: with 2 claimed,
// chain[2] is the third level. A player without an entry has claimed none.
int ClaimedLevels(const PlayerState& s, int achievementId) {
    for (const auto& a : s.achievements) {
        if (a.achievement_id == achievementId) return a.lv;
    }
    return 0;
}

protocol::AchievementInfo AchievementLine(int id, const AchievementLevelRule& r, const PlayerState& s) {
    protocol::AchievementInfo info;
    info.achievement_id = id;
    info.achievement_level = r.Level;
    // The achievement id doubles as the metric number here, so an achievement follows the lifetime
    // counter of the same number.
    info.achievement_total = WireInt(MetricValue(s.totals, id));
    info.num = r.Target;
    info.award = r.Award;
    return info;
}
}  // namespace

RuleAnswer GameRules::TaskList(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    protocol::PlayerReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    protocol::TaskData tasks;
    // The list is created before the loop, so it is present but empty when the tables hold no
    // tasks. The achievement list below is treated alike.
    tasks.task_list.emplace();
    for (const auto& t : _tables.Tasks()) tasks.task_list->push_back(TaskLine(t, player.State));
    protocol::AchievementData achs;
    achs.achievement_list.emplace();
    for (const auto& [id, chain] : _tables.Achievements()) {
        const size_t claimed = static_cast<size_t>(ClaimedLevels(player.State, id));
        // A finished chain is no longer listed.
        if (claimed < chain.size())
            achs.achievement_list->push_back(AchievementLine(id, chain[claimed], player.State));
    }
    protocol::TaskDataRsp d;
    d.task_list = std::move(tasks);
    d.achievement_list = std::move(achs);
    protocol::TaskRsp rsp;
    rsp.data = std::move(d);
    return Ok(rsp);
}

// Checks the request and the task before loading the player, then claims once by way of
// daily.claimed_tasks. The mark and the award go into the same Save, so neither is stored without
// the other.
RuleAnswer GameRules::TaskClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "task_id")) return Refuse(NetCode::BadRequest, "task_id is required");
    protocol::TaskRewardReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    const TaskRule* task = _tables.FindTask(req.task_id);
    if (!task) return Refuse(NetCode::BadRequest, "unknown task");
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    // A reference into the player's state, so the id added below is part of what Save writes.
    auto& claimed = player.State.daily.claimed_tasks;
    if (std::find(claimed.begin(), claimed.end(), task->TaskId) != claimed.end()) {
        return Refuse(NetCode::AlreadyClaimed, "task claimed today");
    }
    if (MetricValue(player.State.daily.counters, task->Metric) < task->Target)
        return Refuse(NetCode::NotReached, "task not reached");
    // Marked before the answer is built, so that TaskLine reports the task with status 1.
    claimed.push_back(task->TaskId);
    PlayerBag bag(player.State);
    bag.Grant(task->Award);
    if (!player.Save(tx)) return StorageFailure();
    protocol::TaskRewardRsp rsp;
    rsp.data = TaskLine(*task, player.State);
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

// Claims a single level per request, in chain order. With targets of 100, 200 and 300 and a total
// of 500, three requests are needed, each judged against the level after the last one claimed.
RuleAnswer GameRules::AchievementClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const {
    if (!HasInt(body, "achievement_id")) return Refuse(NetCode::BadRequest, "achievement_id is required");
    protocol::AchievementRewardReq req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;
    const int id = req.achievement_id;
    auto chainIt = _tables.Achievements().find(id);
    if (chainIt == _tables.Achievements().end()) return Refuse(NetCode::BadRequest, "unknown achievement");
    const auto& chain = chainIt->second;
    auto player = PlayerRecord::Load(tx, playerId, now);
    if (!player) return player.Failure();
    PlayerState& s = player.State;
    const size_t claimed = static_cast<size_t>(ClaimedLevels(s, id));
    // Has to come before the chain is indexed: with all 3 levels of a chain claimed, chain[3]
    // doesn't exist.
    if (claimed >= chain.size()) return Refuse(NetCode::AlreadyClaimed, "achievement finished");
    const AchievementLevelRule& level = chain[claimed];
    if (MetricValue(s.totals, id) < level.Target)
        return Refuse(NetCode::NotReached, "achievement not reached");
    auto it = std::find_if(s.achievements.begin(), s.achievements.end(),
                           [id](const StateAchievement& a) { return a.achievement_id == id; });
    if (it == s.achievements.end()) {
        // The first claim of a chain adds its entry at level 0, and the iterator is taken anew
        // because push_back may move the elements.
        s.achievements.push_back({id, 0});
        it = s.achievements.end() - 1;
    }
    // Both cases end here: a new entry goes from 0 to 1, an existing one rises by one level.
    it->lv = static_cast<int>(claimed) + 1;
    PlayerBag bag(s);
    bag.Grant(level.Award);
    if (!player.Save(tx)) return StorageFailure();
    protocol::AchievemntRewardData d;
    d.last_achievement = AchievementLine(id, level, s);
    // After the last level of a chain next_achievement is left unset, in line with TaskList, which
    // then drops the chain.
    if (claimed + 1 < chain.size()) d.next_achievement = AchievementLine(id, chain[claimed + 1], s);
    protocol::AchievemntRewardRsp rsp;
    rsp.data = std::move(d);
    rsp.player_source_data = bag.List();
    return Ok(rsp);
}

}  // namespace server
