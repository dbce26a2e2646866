/*
 * Checks the running statistics that the StarData singleton keeps for a level: crush damage and
 * score, bombs earned by group size, revive bonuses, experience, prop use and the saved grid. A
 * test feeds in the player's attacks and score multiplier either through DataMgr, with SetPlayer
 * before LoadLv, or directly with FillTestData when no level is needed. Crushes then go through
 * TriggerStatCrush, and the expectations read both the returned result and the totals left in the
 * singleton. Config tables and saves are private to the fixture, which destroys both singletons
 * after a test so that no state carries over.
 */
#include "game/star/star_data.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/star/star_const.h"
#include "game/star/star_lv_storage.h"
#include "protocol/prop_id.h"
#include "star_tables.h"

namespace {

using game::StarLvBufferType;
using protocol::PropId::Discolor;
using protocol::PropId::Hammer;
using protocol::PropId::Switch;
using startest::GenBomb;
using startest::Global;

class StarDataTest : public startest::StarTablesTest {
protected:
    // The base fixture must run first: it installs the table reader and writes empty GlobalCfg and
    // GenBombCfg tables, which the SetTable calls here then replace.
    void SetUp() override {
        StarTablesTest::SetUp();
        game::DataMgr::S_SaveDir = (_dir / "GameData").string();
        // Row 1 covers group sizes 6 to 7 and row 3 covers 8 to 100, ends included. Row 2 holds
        // one number instead of a pair, so it should match no size.
        SetTable<game::GenBombCfg>(
            {GenBomb(1, {6, 7}, 1001), GenBomb(2, {3}, 1201), GenBomb(3, {8, 100}, 1101)});
        // The first three values are text in ten-thousandths: 2000 reads as 0.2 and 1000 as 0.1.
        // ReviveNeed is a price list, one entry per revive.
        SetTable<game::GlobalCfg>({Global("HpReduce", {"2000"}), Global("AttackAdd", {"1000"}),
                                   Global("GridAdd", {"2000"}), Global("ReviveNeed", {"100", "200"})});
    }
    // Without this the next test would start with the attacks, bag and statistics of the last one.
    // The save path is static as well, so it is reset too.
    void TearDown() override {
        game::StarData::DestroyInstance();
        game::DataMgr::DestroyInstance();
        game::DataMgr::S_SaveDir.clear();
        StarTablesTest::TearDown();
    }

    // The player's colour attacks 1..5 and score multiplier, as the login would leave them.
    static void SetPlayer(const std::vector<int>& attacks, int scoreMult) {
        game::DataMgr* data = game::DataMgr::GetInstance();
        data->Me->PlayerId = 0;
        for (size_t i = 0; i < attacks.size(); ++i)
            data->UserAttData->SetAttLv(static_cast<int>(i) + 1, 1, attacks[i], std::nullopt);
        data->BagData->SyncBySvrChange({{protocol::PropId::ScoreMult, scoreMult}, {Hammer, 1}});
    }

    static game::StarData& Data() { return *game::StarData::GetInstance(); }
};

TEST_F(StarDataTest, LoadTakesThePlayersAttacksAndMultiplierAndResetsTheStatistics) {
    SetPlayer({10, 20, 30, 40, 50}, 3);
    game::StarData& data = Data();
    data.StatGotScore = 99;
    data.StatCrushOpRecordList.push_back({});
    auto lv = data.LoadLv(1, StarLvBufferType::None);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(data.PlayingLvInfo, lv);
    EXPECT_FALSE(data.IsLvEnd);
    EXPECT_EQ(data.GetGridAttValue(3), 30);
    EXPECT_EQ(data.GetGridAttValue(0), 0);
    EXPECT_EQ(data.GotScoreMult, 3);
    EXPECT_EQ(data.StatGotScore, 0);
    EXPECT_TRUE(data.StatCrushOpRecordList.empty());
    ASSERT_EQ(data.StatCrushExpInfoList.size(), 5u);
    data.EndLv();
    EXPECT_TRUE(data.IsLvEnd);

    // No level: nothing is in play, and the last level's statistics are not reported again.
    // No bonus is applied and the multiplier is not read again: there is no level to play.
    data.StatGotScore = 99;
    // FillTestData bypasses the bag, which still holds a multiplier of 3, so reading 7 below shows
    // that the failed load did not fetch it. A wrongly applied attack bonus would show as 10 + 1 =
    // 11.
    data.FillTestData({10, 20, 30, 40, 50}, 7);
    for (StarLvBufferType buffer : {StarLvBufferType::ReduceMonsterHp, StarLvBufferType::AddLvAtt}) {
        EXPECT_EQ(data.LoadLv(404, buffer), nullptr);
        EXPECT_EQ(data.PlayingLvInfo, nullptr);
        EXPECT_TRUE(data.IsLvEnd);
        EXPECT_EQ(data.StatGotScore, 0);
        EXPECT_EQ(data.GetGridAttValue(1), 10);
        EXPECT_EQ(data.GotScoreMult, 7);
    }
}

TEST_F(StarDataTest, CrushDamageScoreAndRecord) {
    game::StarData& data = Data();
    data.FillTestData({10, 20, 0, 0, 0}, 2);
    struct Case {
        std::vector<std::pair<int, int>> Colors;
        int Total;
        bool ByBomb;
        int Damage;
        int Score;
    };
    // Damage is the sum of attack x count over the colours, times the total count; score is total
    // x total x multiplier. The second row gives (10 x 3 + 20 x 2) x 5 = 350 and 5 x 5 x 2 = 50. A
    // crush by bomb uses the same formulas.
    const Case cases[] = {
        {{{1, 5}}, 5, false, 250, 50},
        {{{1, 3}, {2, 2}}, 5, true, 350, 50},
        {{{2, 1}, {1, 1}}, 2, true, 60, 8},
    };
    int total = 0;
    for (const Case& c : cases) {
        const game::OneCrushOpResult result = data.TriggerStatCrush(c.Colors, c.Total, c.ByBomb);
        EXPECT_EQ(result.HurtMonsterHpValue, c.Damage);
        EXPECT_EQ(result.GotScore, c.Score);
        EXPECT_EQ(result.GotColorExp, 0);
        total += c.Score;
    }
    EXPECT_EQ(data.StatGotScore, total);
    EXPECT_EQ(data.StatCrushOpedCnt, 3);
    ASSERT_EQ(data.StatCrushOpRecordList.size(), 3u);
    EXPECT_EQ(data.StatCrushOpRecordList[1].CrushColorIdArray, (std::vector<int>{1, 2}));
    EXPECT_EQ(data.StatCrushOpRecordList[1].CrushColorCntArray, (std::vector<int>{3, 2}));
    EXPECT_EQ(data.StatCrushOpRecordList[1].TotalCrushCnt, 5);
    EXPECT_EQ(data.StatCrushOpRecordList[2].CrushColorIdArray, (std::vector<int>{2, 1}));

    data.FillTestData({10}, 0);
    const game::OneCrushOpResult zero = data.TriggerStatCrush({{1, 4}}, 4, false);
    EXPECT_EQ(zero.GotScore, 0);
    EXPECT_EQ(zero.HurtMonsterHpValue, 160);
    EXPECT_EQ(zero.ToString(), "Hurt:160 Score:0 Exp:0 GenedBomb:False");

    // Attacks and multipliers beyond reason (they come from the server) stop at the int range
    // instead of wrapping into a negative damage or score.
    data.FillTestData({2000000000}, 2000000000);
    // Damage and score both work out at 2000000000 x 10 x 10, or 200 billion, against an int limit
    // of about 2.1 billion. The running total has to stop at the limit as well.
    const game::OneCrushOpResult huge = data.TriggerStatCrush({{1, 10}}, 10, true);
    EXPECT_EQ(huge.HurtMonsterHpValue, std::numeric_limits<int>::max());
    EXPECT_EQ(huge.GotScore, std::numeric_limits<int>::max());
    EXPECT_EQ(data.StatGotScore, std::numeric_limits<int>::max());
}

TEST_F(StarDataTest, GroupSizeChoosesTheFirstMatchingBombRow) {
    game::StarData& data = Data();
    data.FillTestData({1, 1, 1, 1, 1}, 1);
    struct Case {
        int Size;
        bool ByBomb;
        int Bomb;  // 0: none
    };
    // Sizes 6 and 7 hit the first row, 8 and 40 the third. Size 3 shows that the one-number row is
    // passed over, 101 lies beyond the last range, and 20 would earn a bomb if a bomb had not done
    // the crushing.
    const Case cases[] = {{2, false, 0},     {3, false, 0},    {5, false, 0},
                          {6, false, 1001},  {7, false, 1001}, {8, false, 1101},
                          {40, false, 1101}, {101, false, 0},  {20, true, 0}};
    // Ids of cells made in play start at 8001 and advance only when a bomb is made, so the four
    // bomb cases get 8001 to 8004 with no gaps.
    int nextGId = 8000;
    for (const Case& c : cases) {
        const game::OneCrushOpResult result = data.TriggerStatCrush({{1, c.Size}}, c.Size, c.ByBomb);
        if (c.Bomb == 0) {
            EXPECT_EQ(result.GenedBombGridInfo, nullptr) << c.Size;
            continue;
        }
        ASSERT_NE(result.GenedBombGridInfo, nullptr) << c.Size;
        EXPECT_EQ(result.GenedBombGridInfo->CurBindCfgInfo.CfgId, c.Bomb) << c.Size;
        EXPECT_EQ(result.GenedBombGridInfo->GId, ++nextGId);
        EXPECT_NE(result.ToString().find("GenedBomb:True"), std::string::npos);
    }
}

TEST_F(StarDataTest, ReviveBonusesInSinglePrecision) {
    SetPlayer({15, 20, 0, 0, 0}, 1);
    game::StarData& data = Data();
    auto lv = data.LoadLv(1, StarLvBufferType::ReduceMonsterHp);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->MonsterInfo.CurHp, 800);
    EXPECT_EQ(lv->MonsterInfo.CfgHp, 1000);
    lv->MonsterInfo.CurHp = 999;
    data.ApplyBuffer(StarLvBufferType::ReduceMonsterHp);
    EXPECT_EQ(lv->MonsterInfo.CurHp, 800);  // 999 - trunc(199.8)

    ASSERT_NE(data.LoadLv(1, StarLvBufferType::AddLvAtt), nullptr);
    // The bonus is truncated for each colour: 15 x 0.1 = 1.5 adds 1, 20 x 0.1 adds 2, and 0 stays
    // 0. Loading again also restored the monster's health, which this bonus leaves alone.
    EXPECT_EQ(data.GetGridAttValue(1), 16);
    EXPECT_EQ(data.GetGridAttValue(2), 22);
    EXPECT_EQ(data.GetGridAttValue(3), 0);
    EXPECT_EQ(data.PlayingLvInfo->MonsterInfo.CurHp, 1000);

    // 0.7f x 10 is 7 in single precision; the same float taken in double truncates to 6.
    SetTable<game::GlobalCfg>({Global("HpReduce", {"7000"}), Global("AttackAdd", {"7000"})});
    data.PlayingLvInfo->MonsterInfo.CurHp = 10;
    data.ApplyBuffer(StarLvBufferType::ReduceMonsterHp);
    EXPECT_EQ(data.PlayingLvInfo->MonsterInfo.CurHp, 3);
    data.FillTestData({10}, 1);
    data.ApplyBuffer(StarLvBufferType::AddLvAtt);
    EXPECT_EQ(data.GetGridAttValue(1), 17);
}

TEST_F(StarDataTest, ReviveTuningValues) {
    EXPECT_FLOAT_EQ(game::StarConst::GetHpReduceCfgValue(), 0.2f);
    EXPECT_FLOAT_EQ(game::StarConst::GetAttackAddCfgValue(), 0.1f);
    // The argument is an index into the price list, clamped at both ends: 5 takes the last price,
    // 200, and -1 takes the first, 100.
    for (auto [times, coins] : {std::pair{0, 100}, {1, 200}, {5, 200}, {-1, 100}})
        EXPECT_EQ(game::StarConst::GetReviveNeedCfgValue(times), coins) << times;
    // The new table replaces the old one whole, so GridAdd is now absent and ReviveNeed has no
    // prices; both read as zero.
    SetTable<game::GlobalCfg>({Global("ReviveNeed", {})});
    EXPECT_EQ(game::StarConst::GetReviveNeedCfgValue(0), 0);
    EXPECT_EQ(game::StarConst::GetGridAddCfgValue(), 0.0f);
}

TEST_F(StarDataTest, TestPlayGathersExperienceAndUsesPropsFreely) {
    SetPlayer({1, 1, 1, 1, 1}, 1);
    // A sync sets amounts and does not add to them: the one Hammer given by SetPlayer becomes 0,
    // and the refusal in normal play depends on that.
    game::DataMgr::GetInstance()->BagData->SyncBySvrChange({{Hammer, 0}, {Switch, 2}});
    game::StarData& data = Data();
    ASSERT_NE(data.LoadLv(1, StarLvBufferType::None), nullptr);

    data.PlayMode = game::StarGameMode::Normal;
    EXPECT_EQ(data.TriggerStatCrush({{2, 4}}, 4, false).GotColorExp, 0);
    EXPECT_FALSE(data.CheckIsCanUseSkillProp(Hammer));
    EXPECT_TRUE(data.CheckIsCanUseSkillProp(Switch));
    data.DoStatUseSkillProp(Switch);
    data.DoStatUseSkillProp(Switch);
    ASSERT_TRUE(data.StatSkillOpRecord.UseCntDic.has_value());
    EXPECT_EQ(data.StatSkillOpRecord.UseCntDic->at(Switch), 2);

    data.PlayMode = game::StarGameMode::TestLv;
    // Experience is the square of the count, colour by colour: 4 x 4 + 1 x 1 = 17. Entries are
    // indexed by colour minus 1, so colour 2 is entry 1.
    EXPECT_EQ(data.TriggerStatCrush({{2, 4}, {3, 1}}, 5, true).GotColorExp, 17);
    EXPECT_EQ(data.StatCrushExpInfoList[1].GotValue, 16);
    EXPECT_EQ(data.StatCrushExpInfoList[2].GotValue, 1);
    EXPECT_TRUE(data.CheckIsCanUseSkillProp(Hammer));
    data.DoStatUseSkillProp(Discolor);
    EXPECT_EQ(data.StatSkillOpRecord.UseCntDic->count(Discolor), 0u);

    data.RecordGenBomb(1001);
    data.RecordGenBomb(1001);
    EXPECT_EQ(data.StatBombGenRecord.BombGenDic->at(1001), 2);
    EXPECT_EQ(data.TriggerStatGotStarLv(2), 2);
    EXPECT_EQ(data.TriggerStatGotStarLv(1), 3);

    // A new level starts from zero; experience entries are kept but zeroed.
    ASSERT_NE(data.LoadLv(1, StarLvBufferType::None), nullptr);
    // After a load the map is absent, not empty, until a bomb is recorded, so code reading it must
    // check for that first.
    EXPECT_FALSE(data.StatBombGenRecord.BombGenDic.has_value());
    EXPECT_EQ(data.StatGotStarLvCnt, 0);
    EXPECT_EQ(data.StatCrushExpInfoList.size(), 5u);
    EXPECT_EQ(data.StatCrushExpInfoList[1].GotValue, 0);
}

TEST_F(StarDataTest, PlayingLevelDumpRestoresTheSameGrid) {
    SetPlayer({1, 1, 1, 1, 1}, 1);
    game::StarData& data = Data();
    auto lv = data.LoadLv(1, StarLvBufferType::None);
    ASSERT_NE(lv, nullptr);
    // Two holes, one at the end of a row, and a changed health set this grid apart from a freshly
    // made one. A restore that shifted cells or took health from the config would fail below.
    lv->GridInfoArray[4][4] = nullptr;
    lv->GridInfoArray[0][9] = nullptr;
    lv->GridInfoArray[3][3]->CurHp = 5;
    data.TriggerStatCrush({{1, 2}}, 2, false);
    data.TriggerStatGotStarLv(2);
    data.TriggerPlayingLvDump();
    EXPECT_TRUE(lv->_gridInfoList.empty());  // the level in play is left as it was

    game::DataMgr* dataMgr = game::DataMgr::GetInstance();
    auto saved = dataMgr->ReUseDataFromLocal<game::StarLvStorage>();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->GotStarLvNum, 2);
    ASSERT_EQ(saved->OpedStepRecordList.size(), 1u);
    const game::LvInfo& back = saved->SavedLvInfo;
    ASSERT_EQ(back.RowCount(), 10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const game::GridInfo* a = lv->GetGrid(r, c);
            const game::GridInfo* b = back.GetGrid(r, c);
            // Holes have to agree by position first, because the checks that follow dereference
            // both pointers.
            ASSERT_EQ(a == nullptr, b == nullptr) << r << "," << c;
            if (a == nullptr) continue;
            EXPECT_EQ(b->GId, a->GId);
            EXPECT_EQ(b->CurHp, a->CurHp);
            EXPECT_EQ(b->CurColor(), a->CurColor());
        }
    EXPECT_EQ(engine::json::ToJson(back.MonsterInfo), engine::json::ToJson(lv->MonsterInfo));
    EXPECT_EQ(back.BenchGridInfoList->size(), 10u);

    // An ended level is not saved.
    dataMgr->DeleteLocalDumpData<game::StarLvStorage>();
    data.EndLv();
    data.TriggerPlayingLvDump();
    EXPECT_FALSE(dataMgr->CheckIsHaveLocalDumpData<game::StarLvStorage>());
}

}  // namespace
