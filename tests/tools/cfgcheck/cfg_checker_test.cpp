/*
 * Runs the table checker over folders of JSON tables and looks at the list of problems it returns.
 * The packaged tables must give an empty list; a temporary folder filled with faulty tables must
 * give a known message for each planted fault. The fixture makes that folder fresh before each
 * test and removes it afterwards, so a test writes its tables first and calls the checker last.
 */
#include "tools/cfgcheck/cfg_checker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Puts one problem on each line, for searching by fragment and for showing the whole list when a
// check fails.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

TEST(CfgChecker, PackagedTablesAreConsistent) {
    const char* root = std::getenv("MT_SOURCE_DIR");
    // Without the variable the path is relative to the working directory, which must then be the
    // source root.
    const auto problems = tools::CfgChecker::CheckDir(std::string(root ? root : ".") + "/content/Cfgs");
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A small set of tables with one fault of each kind the checker knows.
class BrokenTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at once out of each other's folder; the
        // removal that follows clears what an earlier process with the same id may have left.
        _dir = fs::temp_directory_path() / ("mt_cfgcheck_" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the table is complete
        // on disk before the checker reads it.
        std::ofstream(_dir / (name + ".json"), std::ios::binary) << text;
    }
    fs::path _dir;
};

TEST_F(BrokenTables, EveryFaultIsReported) {
    // The rows hold several faults each. Messages on types and unknown fields count rows from 0,
    // so the row with Id 102 appears there as row 2, while messages on values name it by its key
    // as row 102.
    Write("GridCfg", R"({"_entryList":[
        {"Id":101,"Color":1,"Hp":1,"Next":["999"],"Discolor":[101,101,101,101,101]},
        {"Id":401,"Color":2,"Hp":2,"Next":[]},
        {"Id":102,"Color":"2","Hp":0,"Nxt":[]},
        {"Id":101,"Color":1,"Hp":1}]})");
    Write("MonsterCfg", R"({"_entryList":[{"Id":1,"Name":"a","Skin":"Monster01"}]})");
    // Two weights and two counts stand against one result, and that result, 777, has no GridCfg
    // row.
    Write("MonsterSkillCfg", R"({"_entryList":[
        {"Id":1,"HpTriggerNum":5000,"UserOpCd":2,"TargetGridWeight":[1,1],"TargetGridChangeResult":[777],"TargetGridCnt":[1,1]}]})");
    Write("GenBombCfg", R"({"_entryList":[{"Id":1,"TriggerRang":[6],"GenId":1001}]})");
    // Only the first pool entry counts: 40 cells from 101#40, nothing from the unreadable "abc"
    // and nothing from 102#0, so 40 of the 100 a board needs.
    Write("LevelCfg", R"({"_entryList":[
        {"Id":10001,"MonsterSkillId":2,"GenGridCfg":["101#40","abc","102#0"],"MonsterId":9,"MonsterHp":100}]})");
    Write("ChapterCfg", R"({"_entryList":[{"Id":1,"ChapterName":20001,"LevelIdList":[10001,10002]}]})");
    Write("GlobalCfg",
          R"({"_entryList":[{"Name":"HpReduce","Value":["20%"]},{"Name":"GridAdd","Value":["2000"]}]})");
    // The key field is named by the table itself. NewCfg repeats key 1, while LaterCfg has
    // distinct keys and must pass, whatever its other fields hold.
    Write("NewCfg", R"({"KeyFieldName":"Id","_entryList":[{"Id":1,"Odd":true},{"Id":1}]})");
    Write("LaterCfg", R"({"KeyFieldName":"Key","_entryList":[{"Key":"a","Anything":[1,"x"]},{"Key":"b"}]})");
    Write("Damaged", "{\"_entryList\":[");
    // Prop 1 is the only one, which makes 1#5 in AwardCfg valid and 77#1 a reference to nothing.
    Write("PropCfg", R"({"_entryList":[{"Id":1}]})");
    Write("AwardCfg", R"({"_entryList":[{"Id":101,"PropList":["1#5","77#1"]}]})");
    Write("AttCfg", R"({"_entryList":[{"Id":101,"UpNeed":["1#100","21"]}]})");
    // Achievement 1 at level 1 asks for TaskId 1 * 10000 + 1 = 10001, so 10002 is wrong.
    Write("AchievementCfg",
          R"({"_entryList":[{"TaskId":10002,"TaskLevel":1,"AchievementId":1,"RewardId":5}]})");

    const auto problems = tools::CfgChecker::CheckDir(_dir.string());
    const std::string all = Joined(problems);
    // Each message is searched for in the joined text, so neither the order of problems nor
    // additional ones matter.
    for (const char* expected : {
             "GridCfg: row 101: Next 999 is no GridCfg row",
             "GridCfg: row 101: more than four Discolor choices",
             "GridCfg: row 401: a random-form cell needs its forms in Next",
             "GridCfg: row 2: Color has the wrong type",
             "GridCfg: row 2: unknown field Nxt",
             "GridCfg: row 102: Hp must be at least 1",
             "GridCfg: key 101 is repeated",
             "MonsterSkillCfg: row 1: TargetGridWeight, TargetGridCnt and TargetGridChangeResult differ in "
             "length",
             "MonsterSkillCfg: row 1: TargetGridChangeResult 777 is no GridCfg row",
             "GenBombCfg: row 1: TriggerRang must be two sizes",
             "GenBombCfg: row 1: GenId 1001 is no GridCfg row",
             "LevelCfg: row 10001: MonsterId 9 is no MonsterCfg row",
             "LevelCfg: row 10001: MonsterSkillId 2 is no MonsterSkillCfg row",
             "LevelCfg: row 10001: GenGridCfg \"abc\" is not id#count",
             "LevelCfg: row 10001: GenGridCfg \"102#0\" has no cells",
             "LevelCfg: row 10001: the pool holds 40 cells, a board needs 100",
             "ChapterCfg: row 1: level 10002 is no LevelCfg row",
             "GlobalCfg: HpReduce: \"20%\" is not a whole number",
             "GlobalCfg: AttackAdd has no value",
             "GlobalCfg: ReviveNeed has no value",
             "NewCfg: key 1 is repeated",
             "Damaged: the file is not JSON",
             "AwardCfg: row 101: PropList prop 77 is no PropCfg row",
             "AttCfg: row 101: UpNeed \"21\" is not propId#count",
             "AchievementCfg: row 10002: RewardId 5 is no AwardCfg row",
             "AchievementCfg: row 10002: TaskId must be AchievementId * 10000 + TaskLevel",
             "SignInCfg: the table is missing",
         }) {
        EXPECT_NE(all.find(expected), std::string::npos) << "missing: " << expected << "\nfound:\n" << all;
    }
    // Unknown tables get the layout checks only: their own fields are not judged.
    EXPECT_EQ(all.find("NewCfg: row"), std::string::npos) << all;
    EXPECT_EQ(all.find("LaterCfg"), std::string::npos) << all;
    // A table that is present but faulty must not be called missing as well.
    EXPECT_EQ(all.find("GridCfg: the table is missing"), std::string::npos) << all;
}

TEST_F(BrokenTables, EmptyFolderMissesEveryTableTheGameLoads) {
    const std::string all = Joined(tools::CfgChecker::CheckDir(_dir.string()));
    for (const char* table : {"LevelCfg", "GridCfg", "GlobalCfg", "PropCfg", "TreasureCfg"})
        EXPECT_NE(all.find(std::string(table) + ": the table is missing"), std::string::npos) << all;
}

TEST_F(BrokenTables, MissingFolderIsAProblem) {
    // One problem stands for the whole folder, not one for each table that would be in it.
    EXPECT_EQ(tools::CfgChecker::CheckDir((_dir / "absent").string()).size(), 1u);
}

}  // namespace
