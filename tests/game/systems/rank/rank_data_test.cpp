// The rankings model: each ranking loaded on its own, the player's own line from the profile.
#include "game/data/rank_data.h"

#include <gtest/gtest.h>

#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "tests/game/scratch_cache_dir.h"

namespace {

using game::RankDataType;

// The own rank and score are independent of the lines: Answer(7, 321, 3) gives lines P1 to P3 with
// scores 999 to 997, and an own rank of 7 that is not among them. With no lines the data is still
// present, only its list is empty.
protocol::RankRsp Answer(int ownRank, int ownScore, int lines) {
    protocol::RankRsp rsp;
    rsp.data.emplace();
    rsp.data->player_rank = ownRank;
    rsp.data->player_score = ownScore;
    for (int i = 1; i <= lines; ++i)
        rsp.data->rank_arr.push_back({"P" + std::to_string(i), "http://a/" + std::to_string(i), 1000 - i, i});
    return rsp;
}

TEST(RankDataTest, EachRankingLoadsOnItsOwnWithTheOwnLineFromTheProfile) {
    gametest::ScratchCacheDir scratch{"mt_rank_data"};
    // Set before GetInstance, so the model works in the scratch folder from the start.
    game::DataMgr::S_SaveDir = (scratch.Path() / "GameData").string();
    game::DataMgr* data = game::DataMgr::GetInstance();
    // The answer carries only the player's rank and score, so name and avatar have to be in the
    // profile before the load.
    data->Me->PlayerName = "Me";
    data->Me->AvatarUrl = "http://a/me.png";
    game::RankData& rank = *data->RankData;

    EXPECT_FALSE(rank.DataIsInitByType(RankDataType::TotalRank));
    EXPECT_EQ(rank.GetRankInfoByType(RankDataType::TotalRank), nullptr);
    // A default answer has no data at all, unlike Answer(0, 0, 0) below, which loads as an empty
    // ranking.
    EXPECT_FALSE(rank.Load(protocol::RankRsp{}, RankDataType::WeekRank)) << "no data, nothing loaded";
    EXPECT_FALSE(rank.DataIsInitByType(RankDataType::WeekRank));

    ASSERT_TRUE(rank.Load(Answer(7, 321, 3), RankDataType::WeekRank));
    EXPECT_TRUE(rank.DataIsInitByType(RankDataType::WeekRank));
    EXPECT_FALSE(rank.DataIsInitByType(RankDataType::TotalRank));
    const game::RunningRankPlayerInfo* self = rank.GetSelfRankInfoByType(RankDataType::WeekRank);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->index, 7);
    EXPECT_EQ(self->integral, 321);
    EXPECT_EQ(self->playerName, "Me");
    EXPECT_EQ(self->headUrl, "http://a/me.png");
    const game::RunningRankInfo* week = rank.GetRankInfoByType(RankDataType::WeekRank);
    ASSERT_NE(week, nullptr);
    ASSERT_EQ(week->playerInfos.size(), 3u);
    // Positions count from zero and ranks from one, so the third entry has rank 3.
    EXPECT_EQ(week->playerInfos[2].index, 3);
    EXPECT_EQ(week->playerInfos[2].playerName, "P3");
    EXPECT_EQ(week->playerInfos[2].headUrl, "http://a/3");

    ASSERT_TRUE(rank.Load(Answer(0, 0, 0), RankDataType::DayRank));
    EXPECT_TRUE(rank.GetRankInfoByType(RankDataType::DayRank)->playerInfos.empty());
    EXPECT_EQ(rank.GetRankInfoByType(RankDataType::WeekRank)->playerInfos.size(), 3u) << "the others stay";

    // The model and its folder setting are shared by the whole process, so both are reset for the
    // next test. The model goes first, while the scratch folder still exists.
    game::DataMgr::DestroyInstance();
    game::DataMgr::S_SaveDir.clear();
}

}  // namespace
