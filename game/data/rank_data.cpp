/*
 * Turns a ranking answer into display records, one slot per ranking type. Load replaces the slot
 * of its type and marks it loaded; the lookups check that mark first and then return pointers into
 * the slot, whose contents change with the next Load of that type.
 */
#include "game/data/rank_data.h"

#include "game/data/data_mgr.h"
#include "game/data/user_info.h"

namespace game {

namespace {
// Types count from 1 and slots from 0, so DayRank (3) uses slot 2. Check IsValidType first: a type
// of 0 would wrap to a huge index.
size_t Slot(RankDataType type) { return static_cast<size_t>(static_cast<int>(type) - 1); }
}  // namespace

bool RankData::Load(const protocol::RankRsp& rsp, RankDataType type) {
    if (!rsp.data.has_value() || !IsValidType(type)) return false;
    // The first accepted answer labels all three slots with their types; those not yet loaded stay
    // marked as such.
    if (!_isInit) {
        for (int i = 0; i < kTypeCount; ++i) {
            _data.selfInfos[static_cast<size_t>(i)] = {};
            _data.infos[static_cast<size_t>(i)] = {static_cast<RankDataType>(i + 1), {}};
            _states[static_cast<size_t>(i)] = {static_cast<RankDataType>(i + 1), false};
        }
        _isInit = true;
    }
    const size_t slot = Slot(type);
    _states[slot].isInit = true;

    // Rank and score come from the answer, avatar and name from the local profile; without a
    // profile the last two stay empty.
    RunningRankPlayerInfo self;
    self.index = rsp.data->player_rank;
    self.integral = rsp.data->player_score;
    DataMgr* dataMgr = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    if (dataMgr != nullptr && dataMgr->Me) {
        self.headUrl = dataMgr->Me->GetAvatarUrl();
        self.playerName = dataMgr->Me->PlayerName;
    }
    _data.selfInfos[slot] = std::move(self);

    RunningRankInfo info;
    info.type = type;
    info.playerInfos.reserve(rsp.data->rank_arr.size());
    // The values follow the field order of RunningRankPlayerInfo: rank, avatar, name, score.
    for (const protocol::RankPlayerInfo& line : rsp.data->rank_arr)
        info.playerInfos.push_back({line.daily_rank, line.avatar, line.name, line.score});
    _data.infos[slot] = std::move(info);
    return true;
}

bool RankData::DataIsInitByType(RankDataType type) const {
    return _isInit && IsValidType(type) && _states[Slot(type)].isInit;
}

const RunningRankPlayerInfo* RankData::GetSelfRankInfoByType(RankDataType type) const {
    return DataIsInitByType(type) ? &_data.selfInfos[Slot(type)] : nullptr;
}

const RunningRankInfo* RankData::GetRankInfoByType(RankDataType type) const {
    if (!DataIsInitByType(type)) return nullptr;
    for (const RunningRankInfo& info : _data.infos)
        if (info.type == type) return &info;
    return nullptr;
}

}  // namespace game
