#pragma once
// The level-end report filled from the battle data's statistics of the run.

#include "protocol/lv_end_proto.h"

namespace game {

class StarData;

class LvEndReqMaker {
public:
    // stageId: the ended level; a missing bomb or prop record counts 0 everywhere.
    static protocol::LvEndProto::LvEndReq Make(const StarData& data, int playerId, int stageId, bool isWin);
};

}  // namespace game
