#pragma once
// The report of an ended level and the server's answer to it.

#include <optional>
#include <vector>

#include "protocol/net_rsp.h"

namespace protocol {

struct LvEndProto {
    // The cells of one colour removed by one crush.
    struct CrushData {
        int color_id = 0;
        int color_num = 0;
        MT_RECORD(CrushData, color_id, color_num);
    };

    struct OneCrushData {
        std::vector<CrushData> color_data;
        MT_RECORD(OneCrushData, color_data);
    };

    struct LvEndReq : NetReq {
        int player_id = 0;
        int stage_id = 0;
        int star_level = 0;
        int bar_bomb_total = 0;
        int spherical_bomb_total = 0;
        int cross_bomb_total = 0;
        int reset_props_total = 0;
        int hammer_props_total = 0;
        int color_props_total = 0;
        int is_success = 0;
        std::vector<OneCrushData> operate_data;
        MT_RECORD(LvEndReq, player_id, stage_id, star_level, bar_bomb_total, spherical_bomb_total,
                  cross_bomb_total, reset_props_total, hammer_props_total, color_props_total, is_success,
                  operate_data);
    };

    // One colour's experience growth in the run, with the rewards of the levels it gained.
    struct MagicData {
        int color = 0;
        int start_level = 0;
        int end_level = 0;
        int exp_progress = 0;  // percent of the next level reached, 0 to 100
        int exp = 0;
        std::optional<PlayerSourceList> reward;
        MT_RECORD(MagicData, color, start_level, end_level, exp_progress, exp, reward);
    };

    struct LvEndRspData {
        int last_stage_id = 0;
        std::optional<PlayerSourceList> stage_reward;
        std::optional<std::vector<MagicData>> color_magic;
        MT_RECORD(LvEndRspData, last_stage_id, stage_reward, color_magic);
    };

    struct LvEndRsp : NetRsp {
        std::optional<LvEndRspData> data;
        std::optional<PlayerSourceList> player_source_data;
        MT_RECORD_DERIVED(LvEndRsp, NetRsp, data, player_source_data);
    };
};

}  // namespace protocol
