#include "server/level_report.h"

#include <utility>
#include <vector>

#include "protocol/net_code.h"
#include "protocol/rules/battle_rule.h"
#include "server/request_fields.h"

namespace server {

namespace NetCode = protocol::NetCode;

RuleAnswer LevelReport::Read(const engine::json::Json& body, const GameTables& tables, LevelReport& out) {
    for (const char* key : {"stage_id", "star_level", "is_success"}) {
        if (!HasInt(body, key)) return Refuse(NetCode::BadRequest, std::string(key) + " is required");
    }
    auto ops = body.find("operate_data");
    if (ops == body.end() || !ops->is_array()) return Refuse(NetCode::BadRequest, "operate_data is required");
    auto& req = out.Req;
    if (auto refusal = ReadRequest(body, req); refusal.Code != NetCode::Ok) return refusal;

    // Plausibility: what one board of 10 x 10 cells can produce.
    if (req.is_success != 0 && req.is_success != 1)
        return Refuse(NetCode::Implausible, "is_success out of range");
    if (static_cast<int>(req.operate_data.size()) > S_MaxCrushes)
        return Refuse(NetCode::Implausible, "too many crushes");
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
        if (n > S_MaxCellsPerCrush) return Refuse(NetCode::Implausible, "a crush larger than the board");
        // The board records no crush of a single cell.
        if (n < S_MinCellsPerCrush) return Refuse(NetCode::Implausible, "a crush of fewer than two cells");
        if (tables.MakesBomb(static_cast<int>(n))) ++out.BombMakers;
        // Colour 0, a bomb's own cell, earns nothing.
        for (const auto& c : crush.color_data) {
            if (c.color_id >= 1)
                out.Exp[static_cast<size_t>(c.color_id)] += int64_t{c.color_num} * c.color_num;
        }
        out.Cells += n;
        out.BaseScore += n * n;
    }
    out.Bombs = int64_t{req.bar_bomb_total} + req.spherical_bomb_total + req.cross_bomb_total;
    out.PropUses = int64_t{req.reset_props_total} + req.hammer_props_total + req.color_props_total;
    // A bomb comes of a crush of a size that makes one (a bomb's blast makes none, so this
    // only widens the count).
    if (req.bar_bomb_total < 0 || req.spherical_bomb_total < 0 || req.cross_bomb_total < 0 ||
        out.Bombs > out.BombMakers) {
        return Refuse(NetCode::Implausible, "more bombs than crushes that make one");
    }
    if (req.reset_props_total < 0 || req.hammer_props_total < 0 || req.color_props_total < 0 ||
        out.PropUses > S_MaxPropUses) {
        return Refuse(NetCode::Implausible, "prop uses out of range");
    }
    if (req.star_level < 0 || req.star_level > out.Cells * tables.MaxCellStars()) {
        return Refuse(NetCode::Implausible, "more stars than crushed cells");
    }
    return RuleAnswer{};
}

// The report is first tried without a bonus. Only when that fails and a revive was paid for are
// the bonuses tried.
RuleAnswer LevelReport::CheckEarned(const LevelRule& level, const PlayerState& player, int64_t scoreMult,
                                    bool revive, const GameTables& tables) const {
    if (Score(scoreMult) > S_MaxReportScore) return Refuse(NetCode::Implausible, "a score beyond any game");
    RuleAnswer plain = CheckEarnedWith(level, player, ReviveBonus{}, tables);
    if (plain.Code == NetCode::Ok || !revive) return plain;
    const ReviveBonus& b = tables.Revive();
    // Each try carries one part of the bonus and zeros for the rest, so a report that needs two of
    // them together is refused.
    for (const ReviveBonus& one :
         {ReviveBonus{b.HpReduce, 0, 0}, ReviveBonus{0, b.GridAdd, 0}, ReviveBonus{0, 0, b.AttackAdd}}) {
        if (CheckEarnedWith(level, player, one, tables).Code == NetCode::Ok) return RuleAnswer{};
    }
    // The figures in the reason are those of the try without a bonus.
    plain.Why += ", whichever revive bonus";
    return plain;
}

RuleAnswer LevelReport::CheckEarnedWith(const LevelRule& level, const PlayerState& player,
                                        const ReviveBonus& bonus, const GameTables& tables) const {
    using protocol::BattleRule;
    std::array<int, kColorCount + 1> attack{};
    for (const auto& c : player.colors) {
        if (c.color < 1 || c.color > kColorCount) continue;
        const AttLevelRule* att = tables.FindAtt(c.color, c.lv);
        attack[static_cast<size_t>(c.color)] =
            BattleRule::BoostedAttack(att ? att->Attack : 0, bonus.AttackAdd);
    }
    const auto attackOf = [&](int color) { return attack[static_cast<size_t>(color)]; };
    const int hp = BattleRule::ReducedHp(level.MonsterHp, bonus.HpReduce);
    // The skill's turn follows every crush and finds the monster at most as hurt as all crushes
    // so far can have made it: from the first crush after which that reaches the skill's
    // threshold, every turn may be one of the skill's, and it fires on every (cooldown + 1)th.
    // A dead monster uses no skill, but its last hits may land after a quick turn's check, so
    // the count goes on to the end.
    int64_t damage = 0, skillTurns = 0;
    std::vector<std::pair<int, int>> counts;
    for (const auto& crush : Req.operate_data) {
        counts.clear();
        int cells = 0;
        for (const auto& c : crush.color_data) {
            counts.emplace_back(c.color_id, c.color_num);
            cells += c.color_num;
        }
        damage += BattleRule::CrushDamage(counts, cells, attackOf);
        if (skillTurns > 0 || SkillMayFire(hp - damage, level)) ++skillTurns;
    }
    if (Win() && damage < hp) {
        return Refuse(NetCode::Implausible, "a win whose damage " + std::to_string(damage) +
                                                " cannot reach the monster's " + std::to_string(hp) +
                                                " hit points");
    }
    const int64_t skillUses = (skillTurns + level.SkillCooldown) / (int64_t{level.SkillCooldown} + 1);

    // Every hit takes one hit point of a cell: those of the level's pool (the whole board when
    // a level names none), of the bombs made, and those the discolors taken for the level and
    // the skill's uses add to the cells they change.
    constexpr int64_t kBoardCells = 100;
    int64_t pool = 0;
    for (const auto& [gridId, count] : level.Pool)
        pool += int64_t{BattleRule::BoostedPoolCount(count, bonus.GridAdd)} * tables.CellHits(gridId);
    if (level.Pool.empty()) pool = kBoardCells * tables.MaxCellHits();
    const int64_t discolors = std::min<int64_t>(Req.color_props_total, player.discolors);
    const int64_t hits =
        pool + Bombs * tables.BombHits() + discolors * tables.DiscolorGain() + skillUses * level.SkillGain;
    if (Cells > hits) {
        return Refuse(NetCode::Implausible, std::to_string(Cells) + " cells crushed where the level holds " +
                                                std::to_string(hits) + " (pool " + std::to_string(pool) +
                                                ", " + std::to_string(Bombs) + " bombs, " +
                                                std::to_string(discolors) + " discolors, " +
                                                std::to_string(skillUses) + " uses of the skill)");
    }
    return RuleAnswer{};
}

bool LevelReport::SkillMayFire(int64_t hpLeft, const LevelRule& level) {
    // The client's test, in single precision: the share of hit points left at most the trigger.
    const float left = level.MonsterHp > 0 ? static_cast<float>(std::max<int64_t>(hpLeft, 0)) /
                                                 static_cast<float>(level.MonsterHp)
                                           : 0.0f;
    return left <= static_cast<float>(level.SkillHpTrigger) / 10000.0f;
}

}  // namespace server
