#pragma once
// The three rankings as the server last sent them: each loaded at most once per run and kept
// until the program ends; never written to disk.

#include <array>
#include <string>
#include <vector>

#include "protocol/rank_proto.h"

namespace game {

enum class RankDataType : int { TotalRank = 1, WeekRank = 2, DayRank = 3 };

struct RunningRankPlayerInfo {
    int index = 0;  // rank number
    std::string headUrl;
    std::string playerName;
    int integral = 0;  // score
};

struct RunningRankInfo {
    RankDataType type = RankDataType::TotalRank;
    std::vector<RunningRankPlayerInfo> playerInfos;
};

struct RunningDataState {
    RankDataType type = RankDataType::TotalRank;
    bool isInit = false;
};

struct RunningRankData {
    std::array<RunningRankPlayerInfo, 3> selfInfos;  // at index type - 1
    std::array<RunningRankInfo, 3> infos;
};

class RankData {
public:
    static constexpr int kTypeCount = 3;
    static bool IsValidType(RankDataType type) {
        return static_cast<int>(type) >= 1 && static_cast<int>(type) <= kTypeCount;
    }

    // False (and nothing changed) when the answer has no ranking or the type is unknown.
    bool Load(const protocol::RankRsp& rsp, RankDataType type);
    bool DataIsInitByType(RankDataType type) const;
    // Nothing while the ranking is not loaded.
    const RunningRankPlayerInfo* GetSelfRankInfoByType(RankDataType type) const;
    const RunningRankInfo* GetRankInfoByType(RankDataType type) const;

private:
    RunningRankData _data;
    std::array<RunningDataState, 3> _states;
    bool _isInit = false;
};

}  // namespace game
