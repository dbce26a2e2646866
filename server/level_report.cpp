#include "server/level_report.h"

#include "protocol/net_code.h"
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
    engine::json::FromJsonValue(body, req);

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
    if (req.bar_bomb_total < 0 || req.spherical_bomb_total < 0 || req.cross_bomb_total < 0 ||
        out.Bombs > static_cast<int64_t>(req.operate_data.size())) {
        return Refuse(NetCode::Implausible, "more bombs than crushes");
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

}  // namespace server
