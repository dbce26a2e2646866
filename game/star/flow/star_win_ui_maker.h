#pragma once
// What the win window shows, read from the server's accepted level-end answer.

#include <vector>

#include "game/cfg/prop_item.h"
#include "game/star/result/star_win_ui_info.h"
#include "protocol/lv_end_proto.h"

namespace game {

class StarWinUIMaker {
public:
    static StarWinUIInfo Make(const protocol::LvEndProto::LvEndRsp& rsp, int gotStarLvNum);
    // The server's item counts as the game's items, in order.
    static std::vector<PropItem> ToPropItems(const protocol::PlayerSourceList& list);
};

}  // namespace game
