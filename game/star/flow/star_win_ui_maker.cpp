/*
 * Converts the server's level-end answer into the data the win window shows. Make takes the star
 * count from the caller and the rest from the answer, using ToPropItems for each reward list.
 */
#include "game/star/flow/star_win_ui_maker.h"

#include <algorithm>

namespace game {

StarWinUIInfo StarWinUIMaker::Make(const protocol::LvEndProto::LvEndRsp& rsp, int gotStarLvNum) {
    StarWinUIInfo info;
    info.GotStarLvNum = gotStarLvNum;
    // Parts the answer lacks keep their defaults, so the star count is there even without any
    // data.
    if (!rsp.data) return info;
    if (rsp.data->color_magic) {
        // Progress comes as a percentage: 35 becomes 0.35, 130 becomes 1 and a negative value 0.
        for (const auto& magic : *rsp.data->color_magic) {
            MagicLvUpInfo up;
            up.ColorId = magic.color;
            up.OriAddValue = magic.exp;
            if (magic.reward) up.AllUpSteps = ToPropItems(*magic.reward);
            up.StartLevel = magic.start_level;
            up.FinalLevel = magic.end_level;
            // A bar never fills beyond itself, whatever the server says.
            up.FinalUpProgress = std::clamp(static_cast<float>(magic.exp_progress) / 100.0f, 0.0f, 1.0f);
            info.MagicLvUpInfos.push_back(std::move(up));
        }
    }
    if (rsp.data->stage_reward) info.AwardItems = ToPropItems(*rsp.data->stage_reward);
    return info;
}

// Gives one item per entry in the same order; entries with the same id are not merged. StarLogic
// also uses it for the bag sync.
std::vector<PropItem> StarWinUIMaker::ToPropItems(const protocol::PlayerSourceList& list) {
    std::vector<PropItem> items;
    items.reserve(list.size());
    for (const auto& source : list) {
        PropItem item;
        item.PropId = source.prop_id;
        item.Num = source.prop_num;
        items.push_back(item);
    }
    return items;
}

}  // namespace game
