// Level reports against what a level can hold, on small tables of their own: crafted reports at
// their bound and one past it, for levels without a skill, with a skill on every third turn,
// with one below half the monster's hit points, with bombs and with discolors.
#include "server/level_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/net_code.h"
#include "server/game_tables.h"
#include "server_harness.h"

namespace server::test {
namespace {

constexpr int kPlain = 1;       // 100 cells of one hit point, no skill
constexpr int kEveryThird = 2;  // 100 cells, a skill that adds 6 hit points every third turn
constexpr int kBelowHalf = 3;   // 100 cells, a skill that adds 4 every turn below half
constexpr int kAttack = 10;     // of every colour at level 1

void Write(const std::string& dir, const char* table, const std::string& rows) {
    std::ofstream(dir + "/Cfgs/" + table + ".json") << R"({"_entryList":[)" << rows << "]}";
}

class LevelReportBounds : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = _dir.Path();
        std::filesystem::create_directories(dir + "/Cfgs");
        Write(dir, "GridCfg",
              R"({"Id":101,"Color":1,"Hp":1,"Discolor":[102]},{"Id":102,"Color":2,"Hp":1,"Discolor":[101]},)"
              R"({"Id":201,"Color":1,"Hp":2,"Next":["101"],"Discolor":[202]},)"
              R"({"Id":202,"Color":2,"Hp":2,"Next":["102"],"Discolor":[201]},)"
              R"({"Id":301,"Color":1,"Hp":3,"Next":["201","101"],"Discolor":[302]},)"
              R"({"Id":302,"Color":2,"Hp":3,"Next":["202","102"],"Discolor":[301]},)"
              R"({"Id":1001,"Color":0,"Hp":1},{"Id":1201,"Color":0,"Hp":1})");
        Write(dir, "GenBombCfg",
              R"({"Id":1,"TriggerRang":[5,6],"GenId":1001},{"Id":2,"TriggerRang":[11,100],"GenId":1201})");
        // Skill 1: three cells to a form of 3 hit points, or five to one of 1. Skill 2: two cells.
        Write(dir, "MonsterSkillCfg",
              R"({"Id":1,"HpTriggerNum":10000,"UserOpCd":2,"TargetGridWeight":[1,1],)"
              R"("TargetGridChangeResult":[301,101],"TargetGridCnt":[3,5]},)"
              R"({"Id":2,"HpTriggerNum":5000,"UserOpCd":0,"TargetGridWeight":[1],)"
              R"("TargetGridChangeResult":[301],"TargetGridCnt":[2]})");
        Write(dir, "LevelCfg",
              R"({"Id":1,"GenGridCfg":["101#50","102#50"],"MonsterSkillId":0,"MonsterHp":100},)"
              R"({"Id":2,"GenGridCfg":["101#60","102#40"],"MonsterSkillId":1,"MonsterHp":100000},)"
              R"({"Id":3,"GenGridCfg":["101#100"],"MonsterSkillId":2,"MonsterHp":1000})");
        std::string att;
        for (int c = 1; c <= kColorCount; ++c) {
            att += (c > 1 ? "," : "") + std::string(R"({"Id":)") + std::to_string(c) +
                   R"(,"Level":"1","ColorId":)" + std::to_string(c) + R"(,"UpNeed":[],"AttValue":)" +
                   std::to_string(kAttack) + "}";
        }
        Write(dir, "AttCfg", att);
        Write(dir, "AwardCfg", R"({"Id":101,"PropList":["1#100"]})");
        std::string error;
        ASSERT_TRUE(_tables.Load(dir, error)) << error;
        for (int c = 1; c <= kColorCount; ++c) _player.colors.push_back({c, 1, 0});
    }

    // The answer code of the report's reading and its check for a player holding `discolors`.
    int Check(const Json& body, int heldDiscolors = 0) {
        server::LevelReport report;
        if (auto read = server::LevelReport::Read(body, _tables, report); read.Code != protocol::NetCode::Ok)
            return read.Code;
        _player.discolors = heldDiscolors;
        return report.CheckEarned(*_tables.FindLevel(report.Req.stage_id), _player, 1, false, _tables).Code;
    }

    TempDir _dir;
    GameTables _tables;
    PlayerState _player;
};

std::vector<Json> Crushes(int count, int cells, std::vector<Json> more = {}) {
    std::vector<Json> all(static_cast<size_t>(count), Crush(1, cells));
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

Json Report(int level, bool win, const std::vector<Json>& crushes, int sphericalBombs = 0,
            int discolors = 0) {
    Json r = LevelReport(7, level, win, 0, crushes);
    r["spherical_bomb_total"] = sphericalBombs;
    r["color_props_total"] = discolors;
    return r;
}

TEST_F(LevelReportBounds, ReportsAreAcceptedAtTheLevelsBoundAndRefusedOnePastIt) {
    constexpr int kOk = protocol::NetCode::Ok, kNo = protocol::NetCode::Implausible;
    struct Case {
        const char* name;
        Json report;
        int held;  // discolors taken for the level
        int code;
    } cases[] = {
        {"many small crushes: the pool", Report(kPlain, false, Crushes(50, 2)), 0, kOk},
        {"many small crushes: one cell more", Report(kPlain, false, Crushes(49, 2, {Crush(2, 3)})), 0, kNo},
        {"many large crushes: the pool", Report(kPlain, true, Crushes(4, 25)), 0, kOk},
        {"many large crushes: one crush more", Report(kPlain, true, Crushes(4, 25, {Crush(2, 2)})), 0, kNo},
        // 15 turns give the skill 5 uses of 6 hit points each: 130 cells.
        {"skill every third turn: its uses", Report(kEveryThird, false, Crushes(14, 9, {Crush(2, 4)})), 0,
         kOk},
        {"skill every third turn: one cell more", Report(kEveryThird, false, Crushes(14, 9, {Crush(2, 5)})),
         0, kNo},
        {"a lost report of 1200 crushes of 9 cells", Report(kEveryThird, false, Crushes(1200, 9)), 0, kNo},
        // Each crush of 5 deals 250: the threshold is reached after the second, so 96 crushes give
        // the skill 95 uses of 4 (480 cells), 97 give 96 (484 cells, one short).
        {"skill below half: its uses", Report(kBelowHalf, false, Crushes(96, 5)), 0, kOk},
        {"skill below half: one crush more", Report(kBelowHalf, false, Crushes(97, 5)), 0, kNo},
        // Ten crushes of 5 make ten bombs of one hit point: 110 cells.
        {"bombs made: theirs", Report(kPlain, false, Crushes(10, 5, Crushes(30, 2)), 10), 0, kOk},
        {"bombs made: one cell more",
         Report(kPlain, false, Crushes(10, 5, Crushes(29, 2, {Crush(2, 3)})), 10), 0, kNo},
        {"more bombs than crushes that make one", Report(kPlain, false, Crushes(10, 5, Crushes(20, 2)), 11),
         0, kNo},
        // A discolor adds at most 2 hit points (a form of 3 on a cell with 1 left).
        {"discolors taken and used", Report(kPlain, false, Crushes(55, 2), 0, 5), 5, kOk},
        {"discolors used but not taken", Report(kPlain, false, Crushes(55, 2), 0, 5), 2, kNo},
        {"discolors taken but not used", Report(kPlain, false, Crushes(55, 2), 0, 2), 5, kNo},
        {"a crush of one cell", Report(kPlain, false, Crushes(1, 1)), 0, kNo},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.report, c.held), c.code) << c.name;
}

}  // namespace
}  // namespace server::test
