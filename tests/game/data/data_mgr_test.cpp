/*
 * Checks how DataMgr keeps records as JSON snapshots, one file per record type inside a directory
 * named after the player id. Writing, reading, checking and deleting all use the id in Me, and
 * with -1 they refuse and log an error. The Data helper sets that id on the shared singleton, so a
 * test changes player simply by calling it again. SetUp points S_SaveDir into the scratch
 * directory before the first use, and TearDown destroys the singleton so that no player carries
 * over.
 */
#include "game/data/data_mgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/console.h"
#include "game/cfg/cfg_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "tests/game/scratch_cache_dir.h"

namespace {

namespace fs = std::filesystem;

// A record with a hook, a nested record and optional lists, as snapshots hold them.
struct HookedChild {
    int Value = 0;
    int Doubled = 0;
    void OnBeforeSerialize() { Doubled = Value * 2; }
    // The added 1000 makes the hook visible: a written Value of 3 is stored with Doubled 6 and
    // comes back as 6 / 2 + 1000 = 1003, while without the hook it would still be 3.
    void OnAfterDeserialize() { Value = Doubled / 2 + 1000; }
    MT_RECORD(HookedChild, Value, Doubled);
};

struct HookedRecord {
    // Names the snapshot file, here HookedRecord.data.
    static constexpr std::string_view S_TypeName = "HookedRecord";
    std::string Name = "default";
    std::optional<std::vector<HookedChild>> Children;
    int Before = 0;
    int After = 0;
    // Counts instead of setting a flag, so a hook run twice would show as 2.
    void OnBeforeSerialize() { Before += 1; }
    // -1 marks an absent list, which a size of 0 could not be told from.
    void OnAfterDeserialize() { After = Children ? static_cast<int>(Children->size()) : -1; }
    MT_RECORD(HookedRecord, Name, Children, Before, After);
};

class DataMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::DataMgr::S_SaveDir = (_dir / "GameData").string();
        _scratch.LogErrors();
    }
    void TearDown() override {
        game::DataMgr::DestroyInstance();
        game::DataMgr::S_SaveDir.clear();
    }

    // Returns the same object for every id. References obtained earlier therefore follow the
    // switch to the new player as well.
    static game::DataMgr& Data(int playerId) {
        game::DataMgr* data = game::DataMgr::GetInstance();
        data->Me->PlayerId = playerId;
        return *data;
    }
    // A file that can't be opened reads as an empty string, so a missing snapshot fails the text
    // comparison instead of throwing.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Spells out the expected layout independently of DataMgr, so a change to its paths breaks
    // these tests.
    fs::path SnapshotPath(int playerId, const char* type) const {
        return _dir / "GameData" / std::to_string(playerId) / (std::string(type) + ".data");
    }

    gametest::ScratchCacheDir _scratch{"mt_data"};
    fs::path _dir = _scratch.Path();
};

TEST_F(DataMgrTest, SnapshotIsCompactJsonInFieldOrderUnderThePlayersDirectory) {
    game::DataMgr& data = Data(0);  // player 0 is a real player
    game::UserLvDataStorage storage;
    storage.UserLvInfoList = {{true, 10001, 2}, {false, 10002, 0}};
    storage.DoMap();
    data.DumpDataToLocal(storage);
    EXPECT_EQ(Read(SnapshotPath(0, "UserLvDataStorage")),
              "{\"MaxPassedLvId\":0,\"UserLvInfoList\":[{\"IsPass\":true,\"LvCfgId\":10001,\"GotStarNum\":2},"
              "{\"IsPass\":false,\"LvCfgId\":10002,\"GotStarNum\":0}]}");

    // The second text is shorter than the first, so leftovers of the old file would spoil the
    // comparison.
    storage.UserLvInfoList->pop_back();
    data.DumpDataToLocal(storage);  // replaces the file
    EXPECT_EQ(
        Read(SnapshotPath(0, "UserLvDataStorage")),
        "{\"MaxPassedLvId\":0,\"UserLvInfoList\":[{\"IsPass\":true,\"LvCfgId\":10001,\"GotStarNum\":2}]}");

    game::UserAttDataStorage att;
    att.DoMap();
    data.DumpDataToLocal(att);
    // A record with nothing to write gives an empty object, which must read back as a record and
    // not as a failure.
    EXPECT_EQ(Read(SnapshotPath(0, "UserAttDataStorage")), "{}");
    auto attBack = data.ReUseDataFromLocal<game::UserAttDataStorage>();
    ASSERT_TRUE(attBack.has_value());
    EXPECT_FALSE(attBack->_attInfoList.has_value());

    game::BagDataStorage bag;
    bag.BagItemList = {{1, 500}, {13, 2}};
    data.DumpDataToLocal(bag);
    EXPECT_EQ(Read(SnapshotPath(0, "BagDataStorage")),
              "{\"BagItemList\":[{\"PropCfgId\":1,\"Cnt\":500},{\"PropCfgId\":13,\"Cnt\":2}]}");
}

TEST_F(DataMgrTest, ReadingOverwritesDefaultsAndKeepsAbsentAndEmptyListsApart) {
    game::DataMgr& data = Data(1234);
    struct Case {
        const char* Text;  // nullptr: no file
        bool HasList;
        size_t Count;
        int MaxPassed;
    };
    // No file and an empty file both give a default record, not a failure. A list that is present
    // but empty stays present, and the unknown key in the last case is skipped.
    const Case cases[] = {
        {nullptr, false, 0, 0},
        {"", false, 0, 0},
        {"{\"MaxPassedLvId\":7}", false, 0, 7},
        {"{\"UserLvInfoList\":[]}", true, 0, 0},
        {"{\"UserLvInfoList\":[{\"LvCfgId\":3}],\"Unknown\":[1,2]}", true, 1, 0},
    };
    for (const Case& c : cases) {
        // Removes the previous case's snapshot, which would otherwise be read when a case writes
        // none.
        fs::remove_all(_dir / "GameData");
        if (c.Text != nullptr) Write(SnapshotPath(1234, "UserLvDataStorage"), c.Text);
        auto back = data.ReUseDataFromLocal<game::UserLvDataStorage>();
        ASSERT_TRUE(back.has_value()) << (c.Text ? c.Text : "no file");
        EXPECT_EQ(back->UserLvInfoList.has_value(), c.HasList) << (c.Text ? c.Text : "no file");
        if (c.HasList) {
            EXPECT_EQ(back->UserLvInfoList->size(), c.Count);
        }
        EXPECT_EQ(back->MaxPassedLvId, c.MaxPassed);
    }
    // Reads the file left by the last case. Its row carries only LvCfgId, so the other fields must
    // hold their defaults.
    auto one = data.ReUseDataFromLocal<game::UserLvDataStorage>();
    EXPECT_FALSE((*one->UserLvInfoList)[0].IsPass);
    EXPECT_EQ((*one->UserLvInfoList)[0].GotStarNum, 0);
}

TEST_F(DataMgrTest, HooksRunOnNestedRecordsAroundWritingAndReading) {
    game::DataMgr& data = Data(5);
    HookedRecord record;
    record.Children = std::vector<HookedChild>{{3, 0}, {4, 0}};
    data.DumpDataToLocal(record);
    EXPECT_EQ(record.Before, 0);  // the live object is not touched
    // The hooks worked on what was written: Before is 1 and the children's Doubled are 6 and 8,
    // although the live record still has 0.
    EXPECT_EQ(Read(SnapshotPath(5, "HookedRecord")),
              "{\"Name\":\"default\",\"Children\":[{\"Value\":3,\"Doubled\":6},{\"Value\":4,\"Doubled\":8}],"
              "\"Before\":1,\"After\":0}");
    auto back = data.ReUseDataFromLocal<HookedRecord>();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->After, 2);
    // The second child was stored with Doubled 8, so its hook computes 8 / 2 + 1000.
    EXPECT_EQ((*back->Children)[1].Value, 1004);

    HookedRecord none;
    data.DumpDataToLocal(none);
    // An unset list is left out of the text altogether, not written as null or as an empty list.
    EXPECT_EQ(Read(SnapshotPath(5, "HookedRecord")), "{\"Name\":\"default\",\"Before\":1,\"After\":0}");
}

TEST_F(DataMgrTest, NobodyLoggedInRefusesEverySnapshotOperation) {
    game::DataMgr& data = Data(-1);
    engine::ConsoleCapture console;
    data.DumpDataToLocal(game::BagDataStorage{});
    EXPECT_FALSE(data.ReUseDataFromLocal<game::BagDataStorage>().has_value());
    EXPECT_FALSE(data.CheckIsHaveLocalDumpData<game::BagDataStorage>());
    // Returns nothing, so its refusal can be seen only through the error line checked below.
    data.DeleteLocalDumpData<game::BagDataStorage>();
    for (const char* line :
         {"DumpData Must User Login", "ReUseDataFromLocal Must User Login",
          "CheckIsHaveLocalDumpData Must User Login", "DeleteLocalDumpData Must User Login"})
        EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, line)) << line;
    // The refused write must not even create the save directory.
    EXPECT_FALSE(fs::exists(_dir / "GameData"));
}

TEST_F(DataMgrTest, DamagedSnapshotIsReportedAndGivesNoRecord) {
    game::DataMgr& data = Data(8);
    // Truncated text, valid JSON that is no object, and plain text are all errors, whereas an
    // empty file gives a default record.
    for (const char* text : {"{\"BagItemList\":[", "[1,2]", "not json"}) {
        Write(SnapshotPath(8, "BagDataStorage"), text);
        // A new capture for each text keeps an earlier error line from satisfying the check.
        engine::ConsoleCapture console;
        EXPECT_FALSE(data.ReUseDataFromLocal<game::BagDataStorage>().has_value()) << text;
        EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, "ReUseDataFromLocal Parse Error")) << text;
    }
}

TEST_F(DataMgrTest, PlayersKeepSeparateSnapshotsUntilAllAreDeleted) {
    game::DataMgr& data = Data(1);
    data.DumpDataToLocal(game::BagDataStorage{{{1, 10}}});
    // The result is not needed: the call switches the player that data refers to as well.
    Data(2);
    EXPECT_FALSE(data.CheckIsHaveLocalDumpData<game::BagDataStorage>());
    data.DumpDataToLocal(game::BagDataStorage{{{1, 20}}});
    Data(1);
    EXPECT_EQ(data.ReUseDataFromLocal<game::BagDataStorage>()->BagItemList[0].Cnt, 10);
    data.DeleteLocalDumpData<game::BagDataStorage>();
    data.DeleteLocalDumpData<game::BagDataStorage>();  // already gone: nothing happens
    EXPECT_FALSE(data.CheckIsHaveLocalDumpData<game::BagDataStorage>());
    EXPECT_TRUE(fs::exists(SnapshotPath(2, "BagDataStorage")));
    // Removes the whole save directory, including player 2's snapshot, although player 1 is the
    // current one.
    data.DelLocalSaveData();
    EXPECT_FALSE(fs::exists(_dir / "GameData"));

    data.Me->PlayerName = "Someone";
    data.ResetData();
    EXPECT_EQ(data.Me->PlayerId, -1);
    EXPECT_EQ(data.Me->PlayerName, "Guest");
}

}  // namespace
