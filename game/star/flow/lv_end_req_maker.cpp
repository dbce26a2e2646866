/*
 * Turns the statistics of a finished run into the request sent to the server. Make copies the star
 * count, sums bombs and props by id through CountOf, and adds one entry for each recorded crush.
 * It only reads the battle data, so that data must still hold the ended level's statistics when it
 * is called.
 */
#include "game/star/flow/lv_end_req_maker.h"

#include <algorithm>
#include <map>
#include <optional>

#include "game/star/star_data.h"
#include "game/star/star_grid_kind.h"
#include "protocol/prop_id.h"

namespace game {

namespace {

// Both a map that was never made and an id missing from it give 0, and the lookup adds no entry.
int CountOf(const std::optional<std::map<int, int>>& dic, int key) {
    if (!dic) return 0;
    auto it = dic->find(key);
    return it != dic->end() ? it->second : 0;
}

}  // namespace

protocol::LvEndProto::LvEndReq LvEndReqMaker::Make(const StarData& data, int playerId, int stageId,
                                                   bool isWin) {
    using Proto = protocol::LvEndProto;
    Proto::LvEndReq req;
    req.player_id = playerId;
    req.stage_id = stageId;
    req.star_level = data.StatGotStarLvCnt;
    // Horizontal and vertical bombs share one total: 2 of the first and 1 of the second are sent
    // as 3.
    const auto& bombs = data.StatBombGenRecord.BombGenDic;
    req.bar_bomb_total =
        CountOf(bombs, StarGridKind::S_HorizontalBombId) + CountOf(bombs, StarGridKind::S_VerticalBombId);
    req.spherical_bomb_total = CountOf(bombs, StarGridKind::S_SquareBombId);
    req.cross_bomb_total = CountOf(bombs, StarGridKind::S_CrossBombId);
    const auto& props = data.StatSkillOpRecord.UseCntDic;
    req.reset_props_total = CountOf(props, protocol::PropId::Switch);
    req.hammer_props_total = CountOf(props, protocol::PropId::Hammer);
    req.color_props_total = CountOf(props, protocol::PropId::Discolor);
    req.is_success = isWin ? 1 : 0;
    req.operate_data.reserve(data.StatCrushOpRecordList.size());
    // Crushes keep their recorded order. Ids {1, 3} with counts {4} give the single pair (1, 4),
    // and a record with no pairs still adds an empty entry.
    for (const OneCrushOpRecord& record : data.StatCrushOpRecordList) {
        Proto::OneCrushData crush;
        // The two lists are parallel; a record of uneven lists sends the pairs it has.
        const size_t n = std::min(record.CrushColorIdArray.size(), record.CrushColorCntArray.size());
        crush.color_data.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            Proto::CrushData c;
            c.color_id = record.CrushColorIdArray[i];
            c.color_num = record.CrushColorCntArray[i];
            crush.color_data.push_back(c);
        }
        req.operate_data.push_back(std::move(crush));
    }
    return req;
}

}  // namespace game
