// The star-box model: the bar's boxes and fill, and the level pages with their filter.
#include "game/data/star_box_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/cfg/cfg_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "game/data/user_lv_data.h"
#include "protocol/prop_id.h"
#include "protocol/tables/table_file.h"
#include "tests/game/scratch_cache_dir.h"

namespace {

using game::StarBoxLevelState;
using game::StarBoxPageState;
using game::StarBoxProgressState;

// Levels 10001 to 10000 + n, the player's stars per level, and the bag's star and box counters.
class StarBoxDataTest : public ::testing::Test {
protected:
    // The save directory points at the scratch folder before Data() is first called here. The
    // reader looks at _levelText on each call, so SetPlayer can swap the level table in the middle
    // of a test; other paths are answered as not found.
    void SetUp() override {
        game::DataMgr::S_SaveDir = (_scratch.Path() / "GameData").string();
        game::CfgMgr::S_PackagedTextReader = [this](const std::string& path) -> std::optional<std::string> {
            if (path == "Cfgs/LevelCfg") return _levelText;
            return std::nullopt;
        };
        Data().Me->PlayerId = 77;
    }
    // The reader holds this fixture's address, so it is removed before the fixture goes. The data
    // manager is destroyed while its save directory is still set.
    void TearDown() override {
        game::CfgMgr::S_PackagedTextReader = nullptr;
        game::CfgMgr::GetInstance()->ClearAll();
        game::DataMgr::DestroyInstance();
        game::DataMgr::S_SaveDir.clear();
    }
    static game::DataMgr& Data() { return *game::DataMgr::GetInstance(); }

    // stars[k] of level k + 1; a level with stars counts as passed, as do the first `passed`.
    void SetPlayer(const std::vector<int>& stars, int passed, int starTotal, int boxesOpened) {
        protocol::TableFile<protocol::LevelCfgEntry> file;
        for (size_t k = 0; k < stars.size(); ++k) {
            protocol::LevelCfgEntry row;
            row.Id = 10001 + static_cast<int>(k);
            file._entryList.push_back(row);
        }
        _levelText = engine::json::ToJson(file);
        // Drops the table read for an earlier SetPlayer, so that the new _levelText is used from
        // here on.
        game::CfgMgr::GetInstance()->ClearAll();
        protocol::LoginRspData login;
        login.player_id = 77;
        // Names the level after the passed ones: with 10 passed it is 10011, level 11.
        login.last_stage_id = 10001 + passed;
        ASSERT_TRUE(Data().UserLvData->LoadByLogin(login));
        for (size_t k = 0; k < stars.size(); ++k)
            if (stars[k] > 0) Data().UserLvData->RecordUserPassedLv(10001 + static_cast<int>(k), stars[k]);
        // The star total is given on its own and need not match the stars per level; the bar tests
        // use 12 levels without any stars.
        Data().BagData->SyncBySvrChange(
            {{protocol::PropId::Stars, starTotal}, {protocol::PropId::Boxes, boxesOpened}});
    }
    // Gives the boxes consecutive ids from firstId, so {20, 30, 40} with 2 makes boxes 2, 3 and 4.
    // The list is present even when thresholds is empty, unlike an answer without data.
    bool Load(const std::vector<int>& thresholds, int firstId = 1) {
        protocol::StarBoxListRsp rsp;
        rsp.data.emplace();
        for (size_t i = 0; i < thresholds.size(); ++i)
            rsp.data->push_back({firstId + static_cast<int>(i), thresholds[i]});
        return _box.Load(rsp, *Data().UserLvData, *Data().Me);
    }

    gametest::ScratchCacheDir _scratch{"mt_star_box"};
    std::string _levelText;
    game::StarBoxData _box;
};

TEST_F(StarBoxDataTest, BarFillFollowsTheStarsBetweenThresholds) {
    struct Case {
        int stars;
        float progress;
    };
    // Each of the three boxes stands for 0.3 of the bar, filled in proportion between thresholds:
    // 15 stars are one whole step and half of the next, 0.45. The third threshold gives 0.9, and
    // only a star beyond it fills the bar.
    const Case cases[] = {{0, 0.0f}, {5, 0.15f}, {10, 0.3f}, {15, 0.45f}, {30, 0.9f}, {31, 1.0f}};
    for (const Case& c : cases) {
        SetPlayer(std::vector<int>(12, 0), 0, c.stars, 0);
        ASSERT_TRUE(Load({10, 20, 30}));
        EXPECT_NEAR(_box.GetCurProgress(), c.progress, 1e-5) << c.stars << " stars";
    }
}

TEST_F(StarBoxDataTest, BoxStatesComeFromOpenedBoxesAndStars) {
    SetPlayer(std::vector<int>(12, 0), 0, 25, 1);
    ASSERT_TRUE(Load({10, 20, 30}));
    // One box is opened, so box 1 is Open; 25 stars reach the 20 of box 2 but not the 30 of box 3.
    EXPECT_EQ(_box.GetProgressInfoByIndex(0).state, StarBoxProgressState::Open);
    EXPECT_EQ(_box.GetProgressInfoByIndex(1).state, StarBoxProgressState::Unlock);
    EXPECT_EQ(_box.GetProgressInfoByIndex(2).state, StarBoxProgressState::Lock);
    EXPECT_EQ(_box.GetCanUnLockIndex(), 1);
    EXPECT_EQ(_box.GetCurProgressState(), game::StarBoxCurProgressState::Start);

    // Two boxes claimable: only the first counts; more than one opened moves the bar.
    SetPlayer(std::vector<int>(12, 0), 0, 40, 2);
    ASSERT_TRUE(Load({20, 30, 40}, 2));
    // With two boxes opened, box 2 at index 0 is done, and 40 stars reach both 30 and 40. The
    // index returned is that of the lower one, box 3.
    EXPECT_EQ(_box.GetCanUnLockIndex(), 1);
    EXPECT_EQ(_box.GetCurProgressState(), game::StarBoxCurProgressState::Center);
}

TEST_F(StarBoxDataTest, AnAnswerWithoutTheListChangesNothingAndAShortListStaysThreeBoxes) {
    SetPlayer(std::vector<int>(12, 0), 0, 15, 0);
    ASSERT_TRUE(Load({10, 20, 30}));
    protocol::StarBoxListRsp empty;
    EXPECT_FALSE(_box.Load(empty, *Data().UserLvData, *Data().Me));
    // The third threshold from the earlier load is still there, so the refused answer did not
    // clear the model.
    EXPECT_EQ(_box.GetProgressInfoByIndex(2).starCount, 30);

    ASSERT_TRUE(Load({10}));
    ASSERT_EQ(_box.Data().progressInfos.size(), 3u);
    // The boxes added to fill the bar stay locked, while the one real box, reached with 15 stars,
    // can be claimed at index 0.
    EXPECT_EQ(_box.GetProgressInfoByIndex(1).state, StarBoxProgressState::Lock);
    EXPECT_EQ(_box.GetCanUnLockIndex(), 0);
}

TEST_F(StarBoxDataTest, LevelsMakePagesOfFiveWithTheNextLevelPlaying) {
    // 12 levels: 3 pages of 5, 5 and 2; levels 1-5 at three stars, 6 to 10 passed with two.
    SetPlayer({3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 0, 0}, 10, 25, 0);
    ASSERT_TRUE(Load({10, 20, 30}));
    ASSERT_EQ(_box.GetPageInfoLength(), 3);
    EXPECT_EQ(_box.GetPageInfoByIndex(2).levelInfos.size(), 2u);
    EXPECT_EQ(_box.GetPageInfoByIndex(2).levelInfos[1].level, 12);
    EXPECT_EQ(_box.GetPageInfoByIndex(0).state, StarBoxPageState::Total);
    EXPECT_EQ(_box.GetImperfectPageInfoLength(), 2);
    // Index 0 of the filtered list is page 1 of the full one, since page 0 has all its stars;
    // pageIndex keeps the place in the full list.
    EXPECT_EQ(_box.GetImperfectPageInfoByIndex(0).pageIndex, 1);
    EXPECT_EQ(_box.GetStartIndex(), 1);

    EXPECT_EQ(_box.GetPageInfoByIndex(1).levelInfos[0].state, StarBoxLevelState::Played);
    EXPECT_EQ(_box.GetPageInfoByIndex(1).levelInfos[0].starCount, 2);
    const auto& last = _box.GetPageInfoByIndex(2).levelInfos;
    EXPECT_EQ(last[0].state, StarBoxLevelState::Playing);  // level 11, the next to play
    EXPECT_EQ(last[1].state, StarBoxLevelState::Lock);

    // An index past the filtered list returns an empty page marked -1, so a caller can ask without
    // checking the length first.
    EXPECT_EQ(_box.GetImperfectPageInfoByIndex(5).pageIndex, -1);
    EXPECT_TRUE(_box.GetImperfectPageInfoByIndex(5).levelInfos.empty());
}

TEST_F(StarBoxDataTest, TheFilterPagesHoldOnlyTheLevelsShortOfThreeStars) {
    SetPlayer({3, 1, 3, 3, 0, 0}, 4, 10, 0);
    ASSERT_TRUE(Load({10, 20, 30}));
    ASSERT_EQ(_box.GetImperfectPageInfoLength(), 2);
    std::vector<int> shown;
    for (const auto& lv : _box.GetImperfectPageInfoByIndex(0).levelInfos) shown.push_back(lv.level);
    EXPECT_EQ(shown, (std::vector<int>{2, 5}));
    EXPECT_EQ(_box.GetImperfectPageInfoByIndex(1).levelInfos.size(), 1u);
    EXPECT_EQ(_box.GetPageInfoByIndex(0).levelInfos.size(), 5u) << "the whole list keeps every level";
}

TEST_F(StarBoxDataTest, EveryLevelAtThreeStarsLeavesNoImperfectPageAndNoLevelPlaying) {
    // All seven levels are passed, so the login names 10008, which the table does not have, and no
    // level is left to be Playing.
    SetPlayer(std::vector<int>(7, 3), 7, 21, 0);
    ASSERT_TRUE(Load({10, 20, 30}));
    EXPECT_EQ(_box.GetImperfectPageInfoLength(), 0);
    EXPECT_EQ(_box.GetStartIndex(), 0);
    for (int p = 0; p < _box.GetPageInfoLength(); ++p)
        for (const auto& lv : _box.GetPageInfoByIndex(p).levelInfos)
            EXPECT_EQ(lv.state, StarBoxLevelState::Played) << lv.level;
}

}  // namespace
