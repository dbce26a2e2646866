/*
 * Checks how a player's state is put together from the login answer: level progress, colour
 * levels, bag counts and profile. Levels combine three sources: the table gives the list, the
 * server's stage decides which are passed, and the local snapshot contributes the stars. The
 * fixture serves the level table from a string through CfgMgr's reader and sends DataMgr's
 * snapshots to a scratch directory. Both managers and their settings are shared static state, so
 * TearDown resets them for the next test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "engine/core/console.h"
#include "game/cfg/cfg_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "protocol/prop_id.h"
#include "protocol/tables/table_file.h"
#include "tests/game/scratch_cache_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace protocol::PropId;

// Levels 1 to 10 in the table, a logged-in player 77 and a scratch cache directory.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::DataMgr::S_SaveDir = (_dir / "GameData").string();
        _scratch.LogErrors();
        // The ids are deliberately out of order, so that a list sorted by id can't come about by
        // accident.
        SetLevels({3, 1, 2, 4, 5, 6, 7, 8, 9, 10});
        game::CfgMgr::S_PackagedTextReader = [this](const std::string& path) -> std::optional<std::string> {
            // Reads the member at each call, so text set by a later SetLevels is served without
            // installing the reader again.
            if (path == "Cfgs/LevelCfg") return _levelText;
            return std::nullopt;
        };
        Data().Me->PlayerId = 77;
    }
    void TearDown() override {
        game::CfgMgr::S_PackagedTextReader = nullptr;
        // Drops the level table cached from this fixture's text, which the next user of CfgMgr
        // would otherwise still get.
        game::CfgMgr::GetInstance()->ClearAll();
        game::DataMgr::DestroyInstance();
        game::DataMgr::S_SaveDir.clear();
        game::UserInfo::S_AvatarBaseUrl.clear();
    }

    void SetLevels(const std::vector<int>& ids) {
        protocol::TableFile<protocol::LevelCfgEntry> file;
        for (int id : ids) {
            protocol::LevelCfgEntry row;
            row.Id = id;
            file._entryList.push_back(row);
        }
        // Serialising the table's own row type keeps the text in the form LevelCfg reads, whatever
        // fields a row has.
        _levelText = engine::json::ToJson(file);
        // A table that is already loaded would hide the new text until it is cleared.
        game::CfgMgr::GetInstance()->ClearAll();
    }

    static game::DataMgr& Data() { return *game::DataMgr::GetInstance(); }
    // Only the id and the stage are filled in. The other fields keep their defaults, which the
    // tests below use as a login without colour or bag data.
    static protocol::LoginRspData Login(int lastStage) {
        protocol::LoginRspData rsp;
        rsp.player_id = 77;
        rsp.last_stage_id = lastStage;
        return rsp;
    }
    // The directory name has to match the player id set in SetUp.
    fs::path LvSnapshot() const { return _dir / "GameData" / "77" / "UserLvDataStorage.data"; }
    void WriteLvSnapshot(const std::string& text) const {
        fs::create_directories(LvSnapshot().parent_path());
        std::ofstream(LvSnapshot(), std::ios::binary) << text;
    }

    gametest::ScratchCacheDir _scratch{"mt_player"};
    fs::path _dir = _scratch.Path();
    std::string _levelText;
};

TEST_F(PlayerDataTest, FirstLoginBuildsTheLevelListFromTheTable) {
    game::UserLvData& lv = *Data().UserLvData;
    ASSERT_TRUE(lv.LoadByLogin(Login(1)));
    const auto& list = lv.GetLvData();
    ASSERT_EQ(list.size(), 10u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].LvCfgId, static_cast<int>(i) + 1);  // sorted by id
        EXPECT_FALSE(list[i].IsPass);
    }
    ASSERT_NE(lv.GetWaitPlayLvCfg(), nullptr);
    EXPECT_EQ(lv.GetWaitPlayLvCfg()->Id, 1);
    EXPECT_FALSE(fs::exists(LvSnapshot()));  // nothing written until a win
}

TEST_F(PlayerDataTest, ServerProgressDecidesPassedLevelsAndSnapshotKeepsTheirStars) {
    // Out of order on purpose, and at odds with the login below: it has level 7 passed and level 1
    // not passed.
    WriteLvSnapshot(
        "{\"MaxPassedLvId\":0,\"UserLvInfoList\":[{\"IsPass\":true,\"LvCfgId\":7,\"GotStarNum\":2},"
        "{\"IsPass\":true,\"LvCfgId\":2,\"GotStarNum\":3},{\"IsPass\":false,\"LvCfgId\":1,\"GotStarNum\":0},"
        "{\"IsPass\":false,\"LvCfgId\":3,\"GotStarNum\":0},{\"IsPass\":false,\"LvCfgId\":4,\"GotStarNum\":0},"
        "{\"IsPass\":false,\"LvCfgId\":5,\"GotStarNum\":0},{\"IsPass\":false,\"LvCfgId\":6,\"GotStarNum\":0},"
        "{\"IsPass\":false,\"LvCfgId\":8,\"GotStarNum\":0},{\"IsPass\":false,\"LvCfgId\":9,\"GotStarNum\":0},"
        "{\"IsPass\":false,\"LvCfgId\":10,\"GotStarNum\":0}]}");
    game::UserLvData& lv = *Data().UserLvData;
    ASSERT_TRUE(lv.LoadByLogin(Login(5)));
    const auto& list = lv.GetLvData();
    ASSERT_EQ(list.size(), 10u);
    for (const game::UserLvInfo& info : list) {
        // Stage 5 is the level to play next, so 1 to 4 count as passed. Level 1 becomes passed
        // despite the snapshot but has no stars to take over, while level 2 keeps its 3.
        EXPECT_EQ(info.IsPass, info.LvCfgId <= 4) << info.LvCfgId;
        const int stars = info.LvCfgId == 2 ? 3 : 0;  // level 7 is not passed any more: 0 stars
        EXPECT_EQ(info.GotStarNum, stars) << info.LvCfgId;
    }
    EXPECT_EQ(lv.GetWaitPlayLvCfg()->Id, 5);

    // Whatever the server says, the comparison itself never overflows.
    ASSERT_TRUE(lv.LoadByLogin(Login(std::numeric_limits<int>::min())));
    for (const game::UserLvInfo& info : lv.GetLvData()) EXPECT_FALSE(info.IsPass) << info.LvCfgId;
}

TEST_F(PlayerDataTest, PresentEmptyListStaysEmptyAndDamagedSnapshotFallsBackToTheTable) {
    // A list that is present but empty is taken as it stands; only an absent or unreadable one is
    // rebuilt from the table.
    WriteLvSnapshot("{\"UserLvInfoList\":[]}");
    game::UserLvData& lv = *Data().UserLvData;
    ASSERT_TRUE(lv.LoadByLogin(Login(3)));
    EXPECT_TRUE(lv.GetLvData().empty());
    EXPECT_EQ(lv.GetWaitPlayLvCfg(), nullptr);  // no level 0 in the table

    WriteLvSnapshot("{\"UserLvInfoList\":[{\"IsPass\":tr");
    engine::ConsoleCapture console;
    // False reports the unreadable snapshot, but the list is built all the same: stage 3 leaves
    // levels 1 and 2 passed, and index 1 is level 2.
    EXPECT_FALSE(lv.LoadByLogin(Login(3)));
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "ReUseDataFromLocal Parse Error"));
    ASSERT_EQ(lv.GetLvData().size(), 10u);
    EXPECT_TRUE(lv.GetLvData()[1].IsPass);
    EXPECT_EQ(lv.GetWaitPlayLvCfg()->Id, 3);
}

TEST_F(PlayerDataTest, RecordedWinsNeverLowerStarsAndAreWrittenAtOnce) {
    game::UserLvData& lv = *Data().UserLvData;
    ASSERT_TRUE(lv.LoadByLogin(Login(1)));
    struct Case {
        int LvId;
        int Stars;
        int Kept;
    };
    // The cases build on each other, so their order matters. Level 1 keeps 3 stars when replayed
    // with 2, level 2 rises from 1 but 5 is capped at 3, and level 3 is passed even with 0 stars.
    const Case cases[] = {{1, 3, 3}, {1, 2, 3}, {2, 1, 1}, {2, 5, 3}, {3, 0, 0}};
    for (const Case& c : cases) {
        lv.RecordUserPassedLv(c.LvId, c.Stars);
        // Works because the list is sorted and the ids run from 1 to 10 without gaps.
        const game::UserLvInfo& info = lv.GetLvData()[static_cast<size_t>(c.LvId - 1)];
        EXPECT_TRUE(info.IsPass);
        EXPECT_EQ(info.GotStarNum, c.Kept) << c.LvId << " " << c.Stars;
    }
    // Read back from disk with no explicit save in between, which shows that recording a win
    // writes the snapshot itself.
    auto saved = Data().ReUseDataFromLocal<game::UserLvDataStorage>();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved->UserLvInfoList)[1].GotStarNum, 3);
    EXPECT_EQ(lv.GetWaitPlayLvCfg()->Id, 4);

    // With the file gone, a write caused by the unknown level 404 would bring it back and be
    // noticed.
    fs::remove(LvSnapshot());
    engine::ConsoleCapture console;
    lv.RecordUserPassedLv(404, 3);
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "Error LvCfgId"));
    EXPECT_FALSE(fs::exists(LvSnapshot()));
}

TEST_F(PlayerDataTest, ColourLevelsComeFromTheLoginWithDefaultsForTheRest) {
    game::UserAttData& att = *Data().UserAttData;
    // This login has no colour data, so the colours fall back to level 1, value 0 and no upgrade
    // need. Colour 6 is asked as well and answers the same way.
    att.LoadByLogin(Login(1));
    for (int color = 1; color <= 6; ++color) {
        EXPECT_EQ(att.GetAttLv(color), 1) << color;
        EXPECT_EQ(att.GetAttValue(color, false), 0) << color;
        EXPECT_FALSE(att.GetUpNeed(color).has_value()) << color;
    }

    protocol::LoginRspData rsp = Login(1);
    // Colour 2 arrives with level 4, value 35 and a need of two items. The entry for colour 6 must
    // be dropped, so its 9 and 99 never show up below.
    rsp.player_color_level_data = std::vector<protocol::PlayerColorLevelInfo>{
        {2, 4, 35, protocol::PlayerSourceList{{Coins, 300}, {Discolor, 1}}}, {6, 9, 99, std::nullopt}};
    att.LoadByLogin(rsp);
    EXPECT_EQ(att.GetAttLv(2), 4);
    EXPECT_EQ(att.GetAttValue(2, true), 35);
    ASSERT_TRUE(att.GetUpNeed(2).has_value());
    EXPECT_EQ((*att.GetUpNeed(2))[1].PropId, Discolor);
    EXPECT_EQ(att.GetAttLv(6), 1);  // an unknown colour is ignored
    EXPECT_EQ(att.GetAttValue(6), 0);
    // Loading from the snapshot replaces what the login set, so colour 2 drops from 35 back to 0.
    att.Load();  // the snapshot never carries colours
    EXPECT_EQ(att.GetAttValue(2), 0);
}

TEST_F(PlayerDataTest, BagTakesServerCountsAndBridgesLocalUse) {
    game::BagData& bag = *Data().BagData;
    engine::ConsoleCapture console;
    // A login without a bag list is reported as an error and leaves the bag without coins.
    bag.LoadByLogin(Login(1));
    EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "Login BagData Error"));
    EXPECT_EQ(bag.GetOwnCnt(Coins), 0);

    protocol::LoginRspData rsp = Login(1);
    rsp.player_source_data = protocol::PlayerSourceList{{Coins, 100}, {Hammer, 2}, {ScoreMult, 3}};
    bag.LoadByLogin(rsp);
    EXPECT_EQ(bag.GetOwnCnt(Hammer), 2);
    // InitByRsp is not called in this test, so the profile getters must be answering from the
    // counts the bag received.
    EXPECT_EQ(Data().Me->GetScoreMult(), 3);
    EXPECT_EQ(Data().Me->GetCoinNum(), 100);

    // The server sends new totals, not differences: Hammer goes from 2 to 0, and Switch, not held
    // before, starts at 5.
    bag.SyncBySvrChange({{Hammer, 0}, {Switch, 5}});
    EXPECT_EQ(bag.GetOwnCnt(Hammer), 0);
    EXPECT_EQ(bag.GetOwnCnt(Switch), 5);

    struct Case {
        int PropId;
        int OpType;
        int Cnt;
        int After;
        const char* Message;  // nullptr: no error line
    };
    // The cases share one bag, so order matters: coins go 100 - 30 = 70, then + 5 = 75, and stay
    // there for counts of 0 or below and for operation 2. Switch goes 5 - 7 = -2: the error is
    // logged, yet the negative count is kept. Taking from Hearts, which the bag lacks, is an error
    // for 1 but silent for 0.
    const Case cases[] = {
        {Coins, -1, 30, 70, nullptr}, {Coins, 1, 5, 75, nullptr},
        {Coins, -1, 0, 75, nullptr},  {Coins, 1, -3, 75, nullptr},
        {Coins, 2, 5, 75, nullptr},   {Switch, -1, 7, -2, "Sub BagItem Owerflow"},
        {Discolor, 1, 4, 4, nullptr}, {Hearts, -1, 1, 0, "Op Bag Data Sub None"},
        {Hearts, -1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Discards lines from earlier cases and from the failed login, which would break the check
        // for zero errors.
        console.Clear();
        bag.DoBagOp(c.PropId, c.OpType, c.Cnt);
        EXPECT_EQ(bag.GetOwnCnt(c.PropId), c.After) << c.PropId << " " << c.OpType << " " << c.Cnt;
        if (c.Message != nullptr) {
            EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, c.Message));
        } else {
            EXPECT_EQ(console.Count(engine::ConsoleLevel::Error), 0) << c.PropId << " " << c.OpType;
        }
    }
}

TEST_F(PlayerDataTest, ProfileFromTheLoginAnswer) {
    game::UserInfo& me = *Data().Me;
    game::UserInfo::S_AvatarBaseUrl = "https://img.example/avatar/";
    protocol::LoginRspData rsp = Login(1);
    rsp.name = "Guest_42";
    rsp.show_id = "A-77";
    rsp.firstLogin = "2026-12-23 04:35:52";
    rsp.last_login = "";
    // Preset so the check below can tell an untouched value from one reset to 0.
    me.LastLoginTS = 5;
    me.InitByRsp(rsp);
    EXPECT_EQ(me.PlayerId, 77);
    EXPECT_EQ(me.PlayerName, "Guest_42");
    EXPECT_EQ(me.PlayerShowId, "A-77");
    // The text is read as UTC: 20810 days of 86400 seconds, plus 16552 seconds for 04:35:52.
    EXPECT_EQ(me.RegisterTS, 1798000552);
    EXPECT_EQ(me.LastLoginTS, 5);  // an empty text leaves it
    // With no avatar in the answer, the address is the base followed by a default picture name.
    EXPECT_EQ(me.GetAvatarUrl(), "https://img.example/avatar/2.png");
    rsp.avatar = "https://img.example/avatar/17.png";
    me.InitByRsp(rsp);
    // A complete address is returned as it came, without the base being put in front again.
    EXPECT_EQ(me.GetAvatarUrl(), "https://img.example/avatar/17.png");
    // A T between date and time is accepted as well as a space.
    EXPECT_EQ(game::UserInfo::ParseUtcDateTime("1970-01-01T00:00:01"), 1);
    // Month 13 is rejected and not carried over into the next year.
    EXPECT_FALSE(game::UserInfo::ParseUtcDateTime("2026-13-01 00:00:00").has_value());
    EXPECT_FALSE(game::UserInfo::ParseUtcDateTime("yesterday").has_value());
}

}  // namespace
