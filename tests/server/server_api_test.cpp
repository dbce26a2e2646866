// The real server process over HTTP: every endpoint's main path and its refusals. Built twice:
// against a temporary SQLite file, and (MT_TEST_POSTGRES) against the PostgreSQL of MT_PG_URL.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "server/game_rules.h"
#include "server_harness.h"

namespace server::test {
namespace {

namespace Api = protocol::ApiPath;
namespace Code = protocol::NetCode;

#ifdef MT_TEST_POSTGRES
// Chooses the kind of TestDatabase every shared test asks for, and switches off the check that
// reads the SQLite file directly.
constexpr bool kPostgres = true;
// The same suite under names of its own, so both builds list side by side in CTest.
#define ServerApiTest PgServerApiTest
// These are plain text replacements, so they have to stand before the fixture class and the tests
// that use the names.
#define ServerDurabilityTest PgServerDurabilityTest
#define ServerUnwritableTest PgServerUnwritableTest
#define ServerRankTest PgServerRankTest
#else
constexpr bool kPostgres = false;
#endif

std::string P(std::string_view path) { return std::string(path); }

// The redeem codes of the suite's server: a plain one, one of hostile bytes (quotes, SQL, a
// backslash, a control byte, non-ASCII) and one of the longest length a code may have.
const std::string kWelcomeCode = "WELCOME";
// The % also ends the last hex escape; a hex digit in its place would be read as part of that
// escape.
const std::string kHostileCode = std::string("it's\"; DROP TABLE players;--\\ \x01\xc3\xbc%");
// The upper bound itself: this code must work, while the same code with one more byte is unknown
// to the server and a 65-byte entry is refused in the code file.
const std::string kLongestCode(64, 'x');
// Writes the file given to --cd-keys: an object that maps each code to the list of props it
// grants.
std::string WriteCdKeys(const TempDir& dir) {
    const Json keys = {{kWelcomeCode, Json::array({Json{{"prop_id", 1}, {"prop_num", 250}},
                                                   Json{{"prop_id", 13}, {"prop_num", 2}}})},
                       {kHostileCode, Json::array({Json{{"prop_id", 12}, {"prop_num", 1}}})},
                       {kLongestCode, Json::array({Json{{"prop_id", 11}, {"prop_num", 3}}})}};
    const std::string path = dir.Path() + "/cd_keys.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server is started with its path. dump() needs valid UTF-8, which the two non-ASCII bytes
    // of the hostile code form together.
    std::ofstream(path) << keys.dump();
    return path;
}

// One database and one server process serve all tests of the suite. The tests stay apart by
// playing with fresh accounts, so none of them may rely on the tables being empty.
class ServerApiTest : public ::testing::Test {
protected:
    // Runs once before the first test. Without a usable database it returns early and _server
    // stays null; a failed start is kept as text in _startError so that SetUp can report it in
    // each test.
    static void SetUpTestSuite() {
        _db = new TestDatabase(kPostgres);
        if (!_db->SkipReason().empty()) return;
        _server = new ServerProcess();
        _keysDir = new TempDir();
        if (!_server->Start(_db->Database(), FixtureContentDir(), {"--cd-keys", WriteCdKeys(*_keysDir)})) {
            _startError = _server->Error;
        }
    }
    // The server goes first, while its database and its code file still exist. After a skipped
    // set-up the first two pointers are null, and deleting null does nothing.
    static void TearDownTestSuite() {
        delete _server;
        _server = nullptr;
        delete _keysDir;
        _keysDir = nullptr;
        delete _db;
        _db = nullptr;
    }
    // Either outcome here keeps the test body from running, which matters because the bodies use
    // _server without checking it for null.
    void SetUp() override {
        if (!_db->SkipReason().empty()) GTEST_SKIP() << _db->SkipReason();
        ASSERT_TRUE(_startError.empty()) << _startError;
    }
    // A logged-in client with a fresh account.
    std::unique_ptr<GameClient> NewPlayer(const std::string& tag) {
        auto c = std::make_unique<GameClient>(_server->Port());
        // The counter separates players made within the same second, and the time separates this
        // run from earlier ones whose accounts may still be in the database.
        static std::atomic<int> n{0};
        const Reply r = c->Login(tag + "-" + std::to_string(++n) + "-" + std::to_string(std::time(nullptr)));
        EXPECT_EQ(r.Code(), 0) << r.Body.dump();
        return c;
    }
    // The smallest body for endpoints that need nothing beyond the player's id.
    static Json Who(const GameClient& c) { return Json{{"player_id", c.PlayerId}}; }

    static TestDatabase* _db;
    static ServerProcess* _server;
    static TempDir* _keysDir;
    static std::string _startError;
};

TestDatabase* ServerApiTest::_db = nullptr;
ServerProcess* ServerApiTest::_server = nullptr;
TempDir* ServerApiTest::_keysDir = nullptr;
std::string ServerApiTest::_startError;

// An account is identified by its id together with its type. A second login finds the same player
// but hands out a new token, and the same id under type 1 makes a different player.
TEST_F(ServerApiTest, LoginMakesOneGuestPerAccountWithItsStartingData) {
    GameClient c(_server->Port());
    const std::string account = "guest-login-" + std::to_string(std::time(nullptr));
    const Reply first = c.Login(account);
    ASSERT_EQ(first.Code(), 0) << first.Body.dump();
    const Json& d = first.Body["data"];
    EXPECT_GT(d["player_id"].get<int>(), 0);
    EXPECT_EQ(d["login_token"].get<std::string>().size(), 64u);
    EXPECT_EQ(d["last_stage_id"].get<int>(), 10001);
    EXPECT_EQ(d["firstLogin"].get<std::string>().size(), 19u);  // "YYYY-MM-DD HH:MM:SS"
    EXPECT_FALSE(d["show_id"].get<std::string>().empty());
    // Item reads the count of one prop from the bag in the answer. These counts are the baseline
    // of the later tests: 500 coins as prop 1 and two hammers as prop 13.
    EXPECT_EQ(first.Item(1), 500);  // PropCfg initial counts
    EXPECT_EQ(first.Item(4), 1);
    EXPECT_EQ(first.Item(13), 2);
    // Prop 6 carries the total score, which level ends raise, so it starts at 0.
    EXPECT_EQ(first.Item(6), 0);
    ASSERT_EQ(d["player_color_level_data"].size(), 5u);
    const Json& red = d["player_color_level_data"][0];
    EXPECT_EQ(red["color"], 1);
    EXPECT_EQ(red["level"], 1);
    EXPECT_EQ(red["attack"], 10);
    // What the next level of this colour costs. The upgrade test pays exactly these 100 coins.
    EXPECT_EQ(red["upgrade_props"], Json::parse(R"([{"prop_id":1,"prop_num":100}])"));

    // Login replaces c.Token, so the first one has to be copied before logging in again.
    const std::string firstToken = c.Token;
    const Reply again = c.Login(account);
    ASSERT_EQ(again.Code(), 0);
    EXPECT_EQ(again.Body["data"]["player_id"], d["player_id"]);
    EXPECT_NE(c.Token, firstToken);
    GameClient other(_server->Port());
    ASSERT_EQ(other.Login(account, 1).Code(), 0);
    EXPECT_NE(other.PlayerId, c.PlayerId);
}

// Logins of one account at once, all in the same second: only the newest few tokens stay valid.
TEST_F(ServerApiTest, ParallelLoginsLeaveOnlyTheNewestTokensValid) {
    constexpr int kLogins = 100;
    const std::string account = "parallel-" + std::to_string(std::time(nullptr));
    std::vector<std::string> tokens(kLogins);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLogins; ++i) {
        threads.emplace_back([&, i] {
            GameClient c(_server->Port());
            if (c.Login(account).Code() == 0) tokens[static_cast<size_t>(i)] = c.Token;
        });
    }
    for (auto& t : threads) t.join();
    GameClient c(_server->Port());
    ASSERT_EQ(c.Login(account).Code(), 0);
    int valid = 0;
    for (const auto& token : tokens) {
        ASSERT_FALSE(token.empty());
        c.Token = token;
        if (c.Post(P(Api::BoxList), Who(c)).Code() == 0) ++valid;
    }
    // The login just made holds one of the places.
    EXPECT_EQ(valid, GameRules::S_LiveTokensPerPlayer - 1);
}

// Tokens in use (so a server may have kept them in memory) are refused once newer logins cut
// them: each is used right after its login, and afterwards only the newest few still pass.
TEST_F(ServerApiTest, TokensInUseAreRefusedOnceNewerLoginsCutThem) {
    const std::string account = "cut-" + std::to_string(std::time(nullptr));
    GameClient c(_server->Port());
    std::vector<std::string> tokens;
    for (int i = 0; i < GameRules::S_LiveTokensPerPlayer + 2; ++i) {
        ASSERT_EQ(c.Login(account).Code(), 0);
        ASSERT_EQ(c.Post(P(Api::BoxList), Who(c)).Code(), 0);
        tokens.push_back(c.Token);
    }
    int valid = 0;
    for (const auto& token : tokens) {
        c.Token = token;
        const int code = c.Post(P(Api::BoxList), Who(c)).Code();
        EXPECT_TRUE(code == 0 || code == Code::BadToken) << code;
        if (code == 0) ++valid;
    }
    EXPECT_EQ(valid, GameRules::S_LiveTokensPerPlayer);
    EXPECT_EQ(c.Post(P(Api::BoxList), Who(c)).Code(), 0);  // the newest
}

// Each case breaks one rule and keeps the others, so the code in the answer shows which check
// refused it. The balances at the end prove that no refused purchase was carried out.
TEST_F(ServerApiTest, EnvelopeChecksRefuseBeforeAnyGameLogic) {
    auto c = NewPlayer("envelope");
    auto other = NewPlayer("envelope-other");
    const int64_t now = std::time(nullptr);
    // A hammer bought with coins: would cost 60 coins if any of these got through.
    const Json buy = {{"player_id", c->PlayerId},
                      {"props", Json::parse(R"([{"prop_id":1,"prop_num":60}])")},
                      {"scenes", 4}};
    const std::string body = c->Body(buy, now);
    const std::string sig = GameClient::Sign(body, now);
    // Signed with its own old time, so the signature is right and only the age of one hour is
    // wrong.
    const std::string stale = c->Body(buy, now - 3600);
    const std::string foreign =
        c->Body(Json{{"player_id", other->PlayerId}, {"props", buy["props"]}, {"scenes", 4}}, now);
    // Well-formed and correctly signed, but without the timestamp that the envelope needs.
    const std::string noTs = R"({"package":"p","player_id":1})";
    struct Case {
        const char* name;
        std::string body, xtoken, token;
        int code;
    } cases[] = {
        {"bad signature", body, GameClient::Sign(body + " ", now), c->Token, Code::BadSignature},
        {"stale timestamp", stale, GameClient::Sign(stale, now - 3600), c->Token, Code::StaleTimestamp},
        {"missing token", body, sig, "", Code::BadToken},
        {"unknown token", body, sig, std::string(64, 'a'), Code::BadToken},
        {"someone else's player_id", foreign, GameClient::Sign(foreign, now), c->Token, Code::ForeignPlayer},
        {"malformed JSON", "{\"timestamp\":", GameClient::Sign("{\"timestamp\":", now), c->Token,
         Code::BadRequest},
        {"no timestamp", noTs, GameClient::Sign(noTs, now), c->Token, Code::BadRequest},
    };
    for (const auto& k : cases) {
        // PostRaw sends body, signature and token exactly as given. That is how a case can carry a
        // pair that does not belong together, such as a signature made over the body plus one
        // space.
        const Reply r = c->PostRaw(P(Api::StageConsume), k.body, k.xtoken, k.token);
        // Refusals by the game layer travel as HTTP 200 with a code in the body. The oversized
        // body below is turned away earlier, so there the HTTP status itself is 413.
        EXPECT_EQ(r.Status, 200) << k.name;
        EXPECT_EQ(r.Code(), k.code) << k.name << ": " << r.Body.dump();
    }
    // Larger than the body limit: refused by the HTTP layer before it is read.
    const std::string huge = c->Body(Json{{"player_id", c->PlayerId}, {"pad", std::string(70000, 'x')}}, now);
    EXPECT_EQ(c->PostRaw(P(Api::StageConsume), huge, GameClient::Sign(huge, now), c->Token).Status, 413);
    // Nothing was spent by any of them, and the other player was not touched either.
    EXPECT_EQ(c->Post(P(Api::StageConsume), buy).Item(1), 440);
    // Both players started with 500 coins and now make their first real purchase. 500 - 60 = 440
    // on each side shows that the foreign request charged neither of them.
    EXPECT_EQ(other
                  ->Post(P(Api::StageConsume),
                         Json{{"player_id", other->PlayerId}, {"props", buy["props"]}, {"scenes", 4}})
                  .Item(1),
              440);
}

TEST_F(ServerApiTest, LevelEndRecomputesScoreRecordsWinsAndGrantsAwards) {
    auto c = NewPlayer("level");
    // Not yet unlocked: the second level before the first is won.
    EXPECT_EQ(c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10002, true, 3, {Crush(1, 5)})).Code(),
              Code::LevelLocked);
    // A stage id outside the fixture's levels gets the same answer as a locked one.
    EXPECT_EQ(c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 99999, true, 3, {Crush(1, 5)})).Code(),
              Code::LevelLocked);
    // Reports no board can produce.
    Json bombs = LevelReport(c->PlayerId, 10001, true, 1, {Crush(1, 5)});
    // Two cross bombs are claimed although the report holds a single crush of five cells.
    bombs["cross_bomb_total"] = 2;
    // Besides the bombs these are a group of 101 cells, where 100 is accepted elsewhere, a value
    // of 9 with only five cells crushed, and colour 7 for a player who has five colours.
    for (const Json& bad : {LevelReport(c->PlayerId, 10001, true, 1, {Crush(1, 101)}),
                            LevelReport(c->PlayerId, 10001, true, 9, {Crush(1, 3), Crush(2, 2)}), bombs,
                            LevelReport(c->PlayerId, 10001, true, 1, {Crush(7, 3)})}) {
        EXPECT_EQ(c->Post(P(Api::StageComplete), bad).Code(), Code::Implausible) << bad.dump();
    }

    // A win: score = sum of group size squared times the multiplier (1); stars; unlock; first award.
    Json mixed = {
        {"color_data", Json::parse(R"([{"color_id":2,"color_num":3},{"color_id":3,"color_num":1}])")}};
    Reply win =
        c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10001, true, 2, {Crush(1, 5), mixed}));
    ASSERT_EQ(win.Code(), 0) << win.Body.dump();
    // The mixed crush counts as one group across its colours: 3 + 1 = 4 cells give 16, not 9 + 1.
    // Together with 5 x 5 = 25 the score is 41.
    EXPECT_EQ(win.Item(6), 25 + 16);
    EXPECT_EQ(win.Item(5), 2);
    // The starting 500 coins plus the first-win award of 100.
    EXPECT_EQ(win.Item(1), 600);
    EXPECT_EQ(win.Body["data"]["last_stage_id"], 10002);
    EXPECT_EQ(win.Body["data"]["stage_reward"], Json::parse(R"([{"prop_id":1,"prop_num":100}])"));
    // Colour 1 gained 25 experience: past level 1 (20), 12% of level 2 (20..60), one material.
    const Json& magic = win.Body["data"]["color_magic"];
    // One entry for each colour that was crushed: colour 1 from the plain crush, colours 2 and 3
    // from the mixed one.
    ASSERT_EQ(magic.size(), 3u);
    // Progress is counted from the start of the level: (25 - 20) / (60 - 20) = 12.5 %, cut to 12.
    // Reaching level 2 is what pays the material.
    EXPECT_EQ(
        magic[0],
        Json::parse(
            R"({"color":1,"start_level":1,"end_level":2,"exp_progress":12,"exp":25,"reward":[{"prop_id":10001,"prop_num":1}]})"));
    EXPECT_EQ(win.Item(10001), 1);

    // A repeat win with more stars: the repeat award, stars only ever rise.
    Reply again = c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10001, true, 5, {Crush(4, 5)}));
    ASSERT_EQ(again.Code(), 0);
    // The total stood at 2 after the first win and is 3 now. The coins rise by the repeat award of
    // 10 and not by another 100, from 600 to 610.
    EXPECT_EQ(again.Item(5), 3);
    EXPECT_EQ(again.Item(1), 610);
    EXPECT_EQ(again.Body["data"]["last_stage_id"], 10002);
    // A fail adds score but neither stars nor awards.
    Reply fail = c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10002, false, 3, {Crush(1, 3)}));
    ASSERT_EQ(fail.Code(), 0);
    // All three reports add up: 41 from the first win, 25 from the repeat and 9 from this fail, 75
    // in total.
    EXPECT_EQ(fail.Item(6), 41 + 25 + 9);
    EXPECT_EQ(fail.Item(5), 3);
    EXPECT_EQ(fail.Item(1), 610);
    EXPECT_EQ(fail.Body["data"]["last_stage_id"], 10002);
}

// Each case spoils one field of a request that would otherwise pass. The large numbers are chosen
// so that cutting them to 32 bits would give a valid value, which makes a silent conversion show
// up as an accepted request.
TEST_F(ServerApiTest, FieldsOfTheWrongTypeOrBeyond32BitsAreRefusedBeforeAnyRule) {
    auto c = NewPlayer("strict");
    const int64_t wrap = int64_t{1} << 32;  // read into a 32-bit field, 2^32 + n would become n
    // Starts from an acceptable report and overwrites one field, so a refusal can come from that
    // field alone.
    auto levelEnd = [&](const char* field, const Json& value) {
        Json r = LevelReport(c->PlayerId, 10001, false, 0, {Crush(1, 2)});
        r[field] = value;
        return r;
    };
    Json crush = LevelReport(c->PlayerId, 10001, false, 0, {Crush(1, 2)});
    crush["operate_data"][0]["color_data"][0]["color_num"] = 2.5;
    // Cut to 32 bits this would be 60, the exact price of a hammer, and the purchase would go
    // through.
    const Json hammer = {{"player_id", c->PlayerId},
                         {"props", Json::array({Json{{"prop_id", 1}, {"prop_num", wrap + 60}}})},
                         {"scenes", 4}};
    struct Case {
        const char* name;
        std::string_view path;
        Json body;
    } cases[] = {
        {"a count given as text", Api::StageComplete, levelEnd("bar_bomb_total", "x")},
        {"a count given as true", Api::StageComplete, levelEnd("hammer_props_total", true)},
        {"a count given as null", Api::StageComplete, levelEnd("cross_bomb_total", nullptr)},
        {"a count given as a list", Api::StageComplete, levelEnd("color_props_total", Json::array())},
        {"a count given as an object", Api::StageComplete, levelEnd("reset_props_total", Json::object())},
        {"a level id beyond 32 bits", Api::StageComplete, levelEnd("stage_id", wrap + 10001)},
        {"cells given as a decimal", Api::StageComplete, crush},
        {"a price beyond 32 bits", Api::StageConsume, hammer},
        {"a player id beyond 32 bits", Api::BoxList, Json{{"player_id", wrap + c->PlayerId}}},
    };
    for (const auto& k : cases) {
        const Reply r = c->Post(P(k.path), k.body);
        EXPECT_EQ(r.Code(), Code::BadRequest) << k.name << ": " << r.Body.dump();
    }
    // Login needs no token, so this goes through a client of its own. Cut to 32 bits the account
    // type would be 0, an ordinary guest.
    GameClient other(_server->Port());
    const Json login = {{"account_id", "strict-type-" + std::to_string(c->PlayerId)}, {"account_type", wrap}};
    EXPECT_EQ(other.Post(P(Api::Login), login).Code(), Code::BadRequest) << "an account type beyond 32 bits";
    // Nothing of them was applied.
    const Reply bag =
        c->Post(P(Api::StageConsume), {{"player_id", c->PlayerId},
                                       {"props", Json::parse(R"([{"prop_id":13,"prop_num":1}])")},
                                       {"scenes", 4}});
    // Using a hammer from the bag costs no coins, and its answer shows the whole bag. Full coins
    // and a score of 0 mean that no refused request left a trace.
    ASSERT_EQ(bag.Code(), 0);
    EXPECT_EQ(bag.Item(1), 500);
    EXPECT_EQ(bag.Item(6), 0);
}

TEST_F(ServerApiTest, AWinMustBeEarnedAndCellsAndScoresStayWithinTheLevel) {
    auto c = NewPlayer("earned");
    for (int stage : {10001, 10002}) {
        ASSERT_EQ(
            c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, stage, true, 1, {Crush(1, 2)})).Code(),
            0);
    }
    auto report = [&](int stage, bool win, int crushes, int cells) {
        return LevelReport(c->PlayerId, stage, win, 0,
                           std::vector<Json>(static_cast<size_t>(crushes), Crush(1, cells)));
    };
    // Level 10003: a monster of 1000 hit points, a pool of 120 cells of one hit point; colour 1
    // attacks with 10, so a crush of n cells deals 10 n².
    struct Case {
        const char* name;
        Json body;
        int code;
    } refused[] = {
        {"one small crush claims a win", report(10003, true, 1, 3), Code::Implausible},
        {"damage one short of the monster",
         LevelReport(c->PlayerId, 10003, true, 0, {Crush(1, 9), Crush(1, 3), Crush(1, 1)}),
         Code::Implausible},
        {"more cells than the level holds", report(10003, false, 2, 61), Code::Implausible},
        {"a full board crushed again and again", report(10003, false, 1359, 100), Code::Implausible},
    };
    for (const auto& k : refused) EXPECT_EQ(c->Post(P(Api::StageComplete), k.body).Code(), k.code) << k.name;
    const Reply untouched = c->Post(P(Api::StageComplete), report(10003, false, 1, 2));
    ASSERT_EQ(untouched.Code(), 0) << untouched.Body.dump();
    EXPECT_EQ(untouched.Item(6), 4 + 4 + 4);  // nothing of the refused reports was counted
    EXPECT_EQ(c->Post(P(Api::StageComplete), report(10003, false, 2, 60)).Code(), 0);  // the whole pool

    // A discolor onto a form of 3 hit points adds 2 to the board, if the player took it: the
    // report's own count is only believed that far, and each use once. Coins that buy one are
    // not a use; a report that counts none leaves them to the report they belong to.
    Json discolored = report(10003, false, 2, 62);
    discolored["color_props_total"] = 2;
    EXPECT_EQ(c->Post(P(Api::StageComplete), discolored).Code(), Code::Implausible);
    auto consume = [&](const char* props) {
        return c->Post(P(Api::StageConsume),
                       Json{{"player_id", c->PlayerId}, {"props", Json::parse(props)}, {"scenes", 5}});
    };
    ASSERT_EQ(consume(R"([{"prop_id":12,"prop_num":1}])").Code(), 0);
    ASSERT_EQ(consume(R"([{"prop_id":1,"prop_num":80}])").Code(), 0);
    EXPECT_EQ(c->Post(P(Api::StageComplete), discolored).Code(), Code::Implausible);
    ASSERT_EQ(consume(R"([{"prop_id":12,"prop_num":1}])").Code(), 0);
    EXPECT_EQ(c->Post(P(Api::StageComplete), report(10003, false, 1, 2)).Code(), 0);
    EXPECT_EQ(c->Post(P(Api::StageComplete), discolored).Code(), 0);
    EXPECT_EQ(c->Post(P(Api::StageComplete), discolored).Code(), Code::Implausible);

    // A paid revive lets one report carry one bonus (hit points -50 %, cells +50 %, attack x3),
    // the one that explains the report.
    const Json revive = {{"player_id", c->PlayerId},
                         {"props", Json::parse(R"([{"prop_id":1,"prop_num":100}])")},
                         {"scenes", 0}};
    const struct {
        const char* bonus;
        Json body;
    } revived[] = {
        {"fewer hit points: 640 against 500", report(10003, true, 1, 8)},
        {"more attack: 1470 against 1000", report(10003, true, 1, 7)},
        {"more cells: 150 of 180", report(10003, false, 2, 75)},
    };
    for (const auto& k : revived) {
        EXPECT_EQ(c->Post(P(Api::StageComplete), k.body).Code(), Code::Implausible) << k.bonus;
        ASSERT_EQ(c->Post(P(Api::StageConsume), revive).Code(), 0);
        EXPECT_EQ(c->Post(P(Api::StageComplete), k.body).Code(), 0) << k.bonus;
        EXPECT_EQ(c->Post(P(Api::StageComplete), k.body).Code(), Code::Implausible)
            << k.bonus << ": used once";
    }

    // Level 10004 holds cells enough for any report: the score has a bound of its own.
    EXPECT_EQ(c->Post(P(Api::StageComplete), report(10004, false, 1001, 100)).Code(), Code::Implausible);
    EXPECT_EQ(c->Post(P(Api::StageComplete), report(10004, false, 1000, 100)).Code(), 0);
}

// The steps build on each other, so their order matters. The coins go 500, 420, 320 and 20, the
// hammers 2, 1 and 0.
TEST_F(ServerApiTest, ConsumptionTakesOnlyOwnedItemsAtConfiguredPrices) {
    auto c = NewPlayer("consume");
    // The scene says what the payment is for, and the prop says how it is paid: with coins at that
    // scene's price, or with the matching item from the bag.
    auto consume = [&](int prop, int num, int scene) {
        return c->Post(P(Api::StageConsume),
                       Json{{"player_id", c->PlayerId},
                            {"props", Json::array({Json{{"prop_id", prop}, {"prop_num", num}}})},
                            {"scenes", scene}});
    };
    EXPECT_EQ(consume(13, 1, 4).Item(13), 1);                   // a hammer from the bag
    EXPECT_EQ(consume(1, 80, 5).Item(1), 420);                  // a discolor bought with coins
    EXPECT_EQ(consume(1, 100, 0).Item(1), 320);                 // a revive
    EXPECT_EQ(consume(1, 1, 4).Code(), Code::NotEnoughItems);   // not the hammer's price
    EXPECT_EQ(consume(12, 1, 4).Code(), Code::NotEnoughItems);  // not the hammer
    EXPECT_EQ(consume(13, 1, 4).Item(13), 0);
    EXPECT_EQ(consume(13, 1, 4).Code(), Code::NotEnoughItems);  // none left
    // No purchase is known for scene 9. The request itself is wrong, so the answer is a bad
    // request and not a lack of items.
    EXPECT_EQ(consume(1, 100, 9).Code(), Code::BadRequest);
    // Three revives take the balance from 320 to 20, too little for any further purchase in this
    // test.
    for (int i = 0; i < 3; ++i) consume(1, 100, 0);
    EXPECT_EQ(consume(1, 100, 0).Code(), Code::NotEnoughItems);  // 20 coins left
    EXPECT_EQ(consume(1, 60, 4).Item(1), -1);                    // refused: no bag in the answer
    // A switch taken from the bag works with 20 coins left and does not touch them.
    EXPECT_EQ(consume(11, 1, 3).Item(1), 20);
}

// Coins paid for a hammer or a discolor put one into the bag, and using it takes it out again.
// Without the first half the later use would be refused, since the player holds none by then.
TEST_F(ServerApiTest, AHammerOrDiscolorBoughtWithCoinsCanBeUsed) {
    auto c = NewPlayer("bought");
    auto consume = [&](int prop, int num, int scene) {
        return c->Post(P(Api::StageConsume),
                       Json{{"player_id", c->PlayerId},
                            {"props", Json::array({Json{{"prop_id", prop}, {"prop_num", num}}})},
                            {"scenes", scene}});
    };
    // The client reports the coins when it buys one, and the prop itself when it is used.
    const struct { int prop, price, scene; } props[] = {{13, 60, 4}, {12, 80, 5}};
    // Follows the expected balance through both purchases: 500 - 60 = 440, then 440 - 80 = 360.
    int64_t coins = 500;
    for (const auto& k : props) {
        // Uses up the two pieces each player starts with, so that the bag holds none when the
        // purchase is made.
        ASSERT_EQ(consume(k.prop, 1, k.scene).Code(), 0);
        ASSERT_EQ(consume(k.prop, 1, k.scene).Item(k.prop), 0);
        EXPECT_EQ(consume(k.prop, 1, k.scene).Code(), Code::NotEnoughItems)
            << k.prop << ": neither held nor paid";
        const Reply bought = consume(1, k.price, k.scene);
        coins -= k.price;
        EXPECT_EQ(bought.Item(1), coins);
        // The count goes from 0 to 1 in the answer to the payment itself, so no further request is
        // needed before the item can be used.
        EXPECT_EQ(bought.Item(k.prop), 1) << k.prop;
        EXPECT_EQ(consume(k.prop, 1, k.scene).Item(k.prop), 0) << k.prop << ": the bought one is used";
        EXPECT_EQ(consume(k.prop, 1, k.scene).Code(), Code::NotEnoughItems) << k.prop << ": used once";
    }
    // A switch bought with coins is used on the spot and never reported again: it buys no switch.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(consume(11, 1, 3).Code(), 0);
    // The payment is accepted, yet the bag still holds no switch, and the next use is refused.
    EXPECT_EQ(consume(1, 100, 3).Item(11), 0);
    EXPECT_EQ(consume(11, 1, 3).Code(), Code::NotEnoughItems);
}

TEST_F(ServerApiTest, AStateChangeIsAppliedOnceHoweverOftenItComes) {
    auto c = NewPlayer("once");
    auto revive = [&](int coins) {
        return Json{{"player_id", c->PlayerId},
                    {"props", Json::array({Json{{"prop_id", 1}, {"prop_num", coins}}})},
                    {"scenes", 0}};
    };
    // The client's retries of one change carry its Idempotency-Key (each retry signed anew).
    c->IdempotencyKey = "once-" + std::to_string(c->PlayerId) + "-a";
    const Reply first = c->Post(P(Api::StageConsume), revive(100));
    ASSERT_EQ(first.Item(1), 400);
    const Reply retry = c->Post(P(Api::StageConsume), revive(100));
    EXPECT_EQ(retry.Body, first.Body);
    // A refusal is not kept: the same key may still carry the change once it is right.
    c->IdempotencyKey = "once-" + std::to_string(c->PlayerId) + "-b";
    EXPECT_EQ(c->Post(P(Api::StageConsume), revive(99)).Code(), Code::NotEnoughItems);
    EXPECT_EQ(c->Post(P(Api::StageConsume), revive(100)).Item(1), 300);
    EXPECT_EQ(c->Post(P(Api::StageConsume), revive(100)).Item(1), 300);
    c->IdempotencyKey = std::string(GameRules::S_MaxIdempotencyKey + 1, 'k');
    EXPECT_EQ(c->Post(P(Api::StageConsume), revive(100)).Code(), Code::BadRequest);

    // An exact replay of a signed body, with or without a key of its own, is a repeat too.
    c->IdempotencyKey.clear();
    const int64_t now = std::time(nullptr);
    const std::string body = c->Body(revive(100), now);
    const std::string sig = GameClient::Sign(body, now);
    const Reply original = c->PostRaw(P(Api::StageConsume), body, sig, c->Token);
    ASSERT_EQ(original.Item(1), 200);
    EXPECT_EQ(c->PostRaw(P(Api::StageConsume), body, sig, c->Token).Body, original.Body);
    c->IdempotencyKey = "once-" + std::to_string(c->PlayerId) + "-replayed";
    EXPECT_EQ(c->PostRaw(P(Api::StageConsume), body, sig, c->Token).Body, original.Body);
    // A body first sent with its key and replayed without it: the answer is kept once, under the
    // key, and the signature finds it there.
    c->IdempotencyKey = "once-" + std::to_string(c->PlayerId) + "-keyed";
    const std::string keyedBody = c->Body(revive(100), now + 1);
    const std::string keyedSig = GameClient::Sign(keyedBody, now + 1);
    const Reply keyed = c->PostRaw(P(Api::StageConsume), keyedBody, keyedSig, c->Token);
    ASSERT_EQ(keyed.Item(1), 100);
    c->IdempotencyKey.clear();
    EXPECT_EQ(c->PostRaw(P(Api::StageConsume), keyedBody, keyedSig, c->Token).Body, keyed.Body);
    EXPECT_EQ(c->Post(P(Api::StageConsume), revive(100)).Item(1), 0);  // nothing else was taken
}

TEST_F(ServerApiTest, AnIdempotencyKeyBelongsToItsRouteAndToTheBodysRequestId) {
    auto c = NewPlayer("keyed");
    const Json revive = {{"player_id", c->PlayerId},
                         {"props", Json::array({Json{{"prop_id", 1}, {"prop_num", 100}}})},
                         {"scenes", 0}};
    c->IdempotencyKey = "keyed-" + std::to_string(c->PlayerId) + "-a";
    ASSERT_EQ(c->Post(P(Api::StageConsume), revive).Item(1), 400);
    // The same key on another route is that route's own change, not a repeat of the revive.
    const Reply upgraded = c->Post(P(Api::UpgradeColor), Json{{"player_id", c->PlayerId}, {"color", 2}});
    ASSERT_EQ(upgraded.Code(), 0) << upgraded.Body.dump();
    EXPECT_EQ(upgraded.Body["data"]["level"], 2);
    EXPECT_EQ(upgraded.Item(1), 300);

    // The body's request_id, signed with the body, must be the header's key.
    c->IdempotencyKey = "keyed-" + std::to_string(c->PlayerId) + "-b";
    for (const Json& other : {Json("keyed-other"), Json(7), Json(nullptr)}) {
        Json named = revive;
        named["request_id"] = other;
        EXPECT_EQ(c->Post(P(Api::StageConsume), named).Code(), Code::BadRequest) << other.dump();
    }
    Json named = revive;
    named["request_id"] = c->IdempotencyKey;
    EXPECT_EQ(c->Post(P(Api::StageConsume), named).Item(1), 200);
    EXPECT_EQ(c->Post(P(Api::StageConsume), named).Item(1), 200);  // a repeat
    // Without the header the body's request_id is not compared with anything.
    c->IdempotencyKey.clear();
    EXPECT_EQ(c->Post(P(Api::StageConsume), named).Item(1), 100);
}

// Follows the codes through refusal, grant, retry and second use, then looks for traces of them in
// the log and in the database file.
TEST_F(ServerApiTest, ARedeemCodeGrantsOncePerPlayerAndOnlyAsConfigured) {
    auto c = NewPlayer("cdkey");
    auto redeem = [&](const std::string& code) {
        return c->Post(P(Api::CdKey), {{"player_id", c->PlayerId}, {"cd_key", code}});
    };
    // Anything but a configured code byte for byte is unknown, and grants nothing.
    const std::vector<std::string> unknown = {"",
                                              "welcome",
                                              " WELCOME",
                                              "WELCOME ",
                                              "WELCOM",
                                              "' OR '1'='1",
                                              kWelcomeCode + "'; --",
                                              "\"WELCOME\"",
                                              "\x01\x02\x7f\xc3\xbf\xe2\x82\xac",
                                              kLongestCode + "x",
                                              std::string(3000, 'A')};
    // A failure prints the length of the code and not the code, since some of them hold control
    // bytes.
    for (const auto& code : unknown) EXPECT_EQ(redeem(code).Code(), Code::CdKeyUnknown) << code.size();
    // A missing field or one of the wrong type is a malformed request, unlike a text that just
    // matches no code.
    EXPECT_EQ(c->Post(P(Api::CdKey), {{"player_id", c->PlayerId}}).Code(), Code::BadRequest);
    EXPECT_EQ(c->Post(P(Api::CdKey), {{"player_id", c->PlayerId}, {"cd_key", 7}}).Code(), Code::BadRequest);

    // The client's retry of one redeem carries its Idempotency-Key: answered the same, granted once.
    c->IdempotencyKey = "cdkey-" + std::to_string(c->PlayerId);
    // The first request under this key, so it is carried out and its answer stored. The award list
    // repeats the entry of the code file.
    const Reply granted = redeem(kWelcomeCode);
    ASSERT_EQ(granted.Code(), 0) << granted.Body.dump();
    EXPECT_EQ(granted.Body["award"],
              Json::parse(R"([{"prop_id":1,"prop_num":250},{"prop_id":13,"prop_num":2}])"));
    // Kept for comparison: no later code of this player pays coins, and another new player must
    // reach the same amount.
    const int64_t coins = granted.Item(1);
    EXPECT_EQ(redeem(kWelcomeCode).Body, granted.Body);
    // A new request for the same code is refused, and the counts stand.
    c->IdempotencyKey.clear();
    // Without the key the request counts as new, so the record of redeemed codes answers it and
    // not the stored reply.
    EXPECT_EQ(redeem(kWelcomeCode).Code(), Code::CdKeyUsed);
    // The quotes and the SQL text are just bytes of a key: the code is found and grants its
    // discolor, and the player's data still answers afterwards.
    const Reply hostile = redeem(kHostileCode);
    ASSERT_EQ(hostile.Code(), 0) << hostile.Body.dump();
    EXPECT_EQ(hostile.Item(1), coins);
    EXPECT_EQ(redeem(kHostileCode).Code(), Code::CdKeyUsed);
    // The longest allowed code works, although the same text with one more byte was unknown above.
    EXPECT_EQ(redeem(kLongestCode).Code(), 0);

    // Each player redeems a code once of their own.
    auto other = NewPlayer("cdkey-other");
    const Reply first =
        other->Post(P(Api::CdKey), {{"player_id", other->PlayerId}, {"cd_key", kWelcomeCode}});
    EXPECT_EQ(first.Code(), 0);
    EXPECT_EQ(first.Item(1), coins);

    // Neither the log nor the stored state holds a code.
    const std::string log = _server->Log();
    for (const auto& code : {kHostileCode, kLongestCode, std::string("OR '1'='1")})
        EXPECT_EQ(log.find(code), std::string::npos) << code.size();
    // Only the SQLite build has a file that can be searched. The write-ahead log is read too,
    // since recent changes may not have reached the main file; if it is absent, the stream yields
    // no bytes.
    if (!kPostgres) {
        std::string stored;
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(_db->Database() + suffix, std::ios::binary);
            stored.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Proves first that the search sees the players' state. Without it the next check would
        // also pass on an empty or unrelated file.
        EXPECT_NE(stored.find("\"cd_keys\""), std::string::npos);
        EXPECT_EQ(stored.find(kLongestCode), std::string::npos);
    }
}

// Walks one colour from level 1 to its top. The first step costs coins and the second a material,
// which has to be earned by crushing that colour.
TEST_F(ServerApiTest, ColourUpgradeSpendsItsCostAndStopsAtTheTop) {
    auto c = NewPlayer("upgrade");
    auto up = [&](int color) {
        return c->Post(P(Api::UpgradeColor), Json{{"player_id", c->PlayerId}, {"color", color}});
    };
    Reply r = up(1);
    ASSERT_EQ(r.Code(), 0) << r.Body.dump();
    // The answer already names the price of the following step, here one piece of material 10001.
    EXPECT_EQ(
        r.Body["data"],
        Json::parse(R"({"level":2,"color":1,"attack":15,"upgrade_props":[{"prop_id":10001,"prop_num":1}]})"));
    EXPECT_EQ(r.Item(1), 400);
    EXPECT_EQ(up(1).Code(), Code::NotEnoughItems);  // no material 10001 yet
    // Colours run from 1 to 5, so 6 is a bad request whatever the player owns.
    EXPECT_EQ(up(6).Code(), Code::BadRequest);
    // Colour experience grants the material.
    ASSERT_EQ(
        c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10001, false, 0, {Crush(1, 5)})).Item(10001),
        1);
    r = up(1);
    ASSERT_EQ(r.Code(), 0);
    EXPECT_EQ(r.Body["data"]["level"], 3);
    // An empty price list marks the top level. A further upgrade is then answered as not reached
    // and not as a lack of items.
    EXPECT_EQ(r.Body["data"]["upgrade_props"], Json::array());
    EXPECT_EQ(r.Item(10001), 0);
    EXPECT_EQ(up(1).Code(), Code::NotReached);
}

// The list is a window of three boxes that starts at the first unopened one. Opening two moves it
// from boxes 1 to 3 to boxes 2 to 4 in between and beyond.
TEST_F(ServerApiTest, StarBoxesSlideAlongTheOpenedOnes) {
    auto c = NewPlayer("boxes");
    auto list = [&] { return c->Post(P(Api::BoxList), Who(*c)).Body["data"]; };
    EXPECT_EQ(list(),
              Json::parse(R"([{"id":1,"star_total":3},{"id":2,"star_total":6},{"id":3,"star_total":9}])"));
    EXPECT_EQ(c->Post(P(Api::Box), Who(*c)).Code(), Code::NotReached);
    // Two wins with three stars each give 6 stars, enough for boxes 1 and 2 but not for box 3. The
    // levels must be won in this order, as each unlocks the next.
    int stage = 10001;
    for (int i = 0; i < 2; ++i, ++stage) {
        ASSERT_EQ(
            c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, stage, true, 3, {Crush(1, 3)})).Code(),
            0);
    }
    // The request names no box: the server opens the next one in line.
    Reply first = c->Post(P(Api::Box), Who(*c));
    ASSERT_EQ(first.Code(), 0);
    EXPECT_EQ(first.Body["data"]["award"], Json::parse(R"([{"prop_id":1,"prop_num":5}])"));
    // Prop 7 counts the opened boxes, which makes it 1 now and 2 after the next call.
    EXPECT_EQ(first.Item(7), 1);
    ASSERT_EQ(c->Post(P(Api::Box), Who(*c)).Item(7), 2);
    EXPECT_EQ(c->Post(P(Api::Box), Who(*c)).Code(), Code::NotReached);  // 9 stars needed, 6 owned
    EXPECT_EQ(list(),
              Json::parse(R"([{"id":2,"star_total":6},{"id":3,"star_total":9},{"id":4,"star_total":12}])"));
}

// Runs against the real clock, so only the first day of a cycle can be claimed here.
TEST_F(ServerApiTest, SignInGrantsOncePerDayAndDoublesOnlyOnSpecialDays) {
    auto c = NewPlayer("signin");
    Reply cal = c->Post(P(Api::SignRewardList), Who(*c));
    ASSERT_EQ(cal.Code(), 0);
    ASSERT_EQ(cal.Body["data"].size(), 7u);
    EXPECT_EQ(cal.Body["data"][0]["status"], 1);
    EXPECT_EQ(cal.Body["data"][1]["status"], 0);
    // Index 3 is day 4, the day on which a doubled claim is allowed.
    EXPECT_EQ(cal.Body["data"][3]["special"], 1);
    auto sign = [&](int special) {
        return c->Post(P(Api::SignReward), Json{{"player_id", c->PlayerId}, {"is_special", special}});
    };
    // The refused doubling does not use up the day, as the plain claim right after it succeeds.
    EXPECT_EQ(sign(1).Code(), Code::NotReached);  // day 1 is not a special day
    Reply ok = sign(0);
    ASSERT_EQ(ok.Code(), 0);
    EXPECT_EQ(ok.Body["data"], Json::parse(R"({"multiple":1,"award":[{"prop_id":1,"prop_num":50}]})"));
    EXPECT_EQ(ok.Item(1), 550);
    EXPECT_EQ(sign(0).Code(), Code::AlreadyClaimed);
    cal = c->Post(P(Api::SignRewardList), Who(*c));
    // Day 1 turns from 1 to 2 at once, while day 2 stays at 0 because it opens with the next UTC
    // day.
    EXPECT_EQ(cal.Body["data"][0]["status"], 2);
    EXPECT_EQ(cal.Body["data"][1]["status"], 0);
}

// Two level ends fill both tasks and the first achievement step at once: 2 ends for task 101, 4 +
// 6 = 10 cells for task 301, and one win for achievement 2.
TEST_F(ServerApiTest, TasksAndAchievementsGrantOnceWhenReached) {
    auto c = NewPlayer("tasks");
    auto task = [&](int id) {
        return c->Post(P(Api::Task), Json{{"player_id", c->PlayerId}, {"task_id", id}});
    };
    auto ach = [&](int id) {
        return c->Post(P(Api::Achievement), Json{{"player_id", c->PlayerId}, {"achievement_id", id}});
    };
    EXPECT_EQ(task(101).Code(), Code::NotReached);
    EXPECT_EQ(ach(2).Code(), Code::NotReached);
    // An id missing from the tables is a bad request, unlike a known task whose count is too low.
    EXPECT_EQ(task(999).Code(), Code::BadRequest);
    ASSERT_EQ(c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10001, true, 1, {Crush(1, 4)})).Code(),
              0);
    // A failed level still counts as played and its cells still count, but it is no win, so the
    // achievement total stays at 1.
    ASSERT_EQ(c->Post(P(Api::StageComplete), LevelReport(c->PlayerId, 10002, false, 0, {Crush(2, 6)})).Code(),
              0);

    Reply list = c->Post(P(Api::AchievementTaskList), Who(*c));
    ASSERT_EQ(list.Code(), 0);
    // Status 0 stands for unclaimed even when the count is reached; it turns to 1 with the claim.
    EXPECT_EQ(
        list.Body["data"]["task_list"]["task_list"],
        Json::parse(
            R"([{"task_id":101,"task_num":2,"num":2,"status":0,"award":[{"prop_id":1,"prop_num":30}]},)"
            R"({"task_id":301,"task_num":10,"num":10,"status":0,"award":[{"prop_id":13,"prop_num":1}]}])"));
    EXPECT_EQ(
        list.Body["data"]["achievement_list"]["achievement_list"],
        Json::parse(
            R"([{"achievement_id":2,"achievement_level":1,"achievement_total":1,"num":1,"award":[{"prop_id":1,"prop_num":200}]}])"));

    Reply t = task(101);
    ASSERT_EQ(t.Code(), 0);
    EXPECT_EQ(t.Body["data"]["status"], 1);
    // Holds the balance after the task award, so the check on the achievement sees its 200 coins
    // alone.
    const int64_t coins = t.Item(1);
    EXPECT_EQ(task(101).Code(), Code::AlreadyClaimed);
    Reply a = ach(2);
    ASSERT_EQ(a.Code(), 0);
    EXPECT_EQ(a.Item(1), coins + 200);
    // The claim moves the achievement to its next step. That step needs 3 wins and the player has
    // one, so claiming again is not reached and not already claimed.
    EXPECT_EQ(a.Body["data"]["next_achievement"]["achievement_level"], 2);
    EXPECT_EQ(a.Body["data"]["next_achievement"]["num"], 3);
    EXPECT_EQ(ach(2).Code(), Code::NotReached);  // level 2 needs 3 wins
}

// Other tests put players into the same rankings, so exact places are unknown. The test compares
// the two players with each other instead.
TEST_F(ServerApiTest, RankingsListTopScoresAndTheOwnRank) {
    auto low = NewPlayer("rank-low");
    auto high = NewPlayer("rank-high");
    ASSERT_EQ(
        low->Post(P(Api::StageComplete), LevelReport(low->PlayerId, 10001, false, 0, {Crush(1, 3)})).Code(),
        0);
    // 30 x 30 for each crush makes 1800, well above the other player's 3 x 3 = 9.
    ASSERT_EQ(high->Post(P(Api::StageComplete),
                         LevelReport(high->PlayerId, 10001, false, 0, {Crush(1, 30), Crush(2, 30)}))
                  .Code(),
              0);
    for (auto path : {Api::TotalRank, Api::WeeklyRank, Api::DailyRank}) {
        const Reply r = low->Post(P(path), Who(*low));
        ASSERT_EQ(r.Code(), 0) << path;
        const Json& d = r.Body["data"];
        EXPECT_EQ(d["player_score"], 9) << path;
        int lowAt = 0, highAt = 0;
        // The lines are recognised by their score. Taking the first match is enough, since the
        // better player has to stand ahead of the other in any case.
        for (const auto& line : d["rank_arr"]) {
            if (line["name"] == "Tester" && line["score"] == 9 && lowAt == 0)
                lowAt = line["daily_rank"].get<int>();
            if (line["score"] == 1800 && highAt == 0) highAt = line["daily_rank"].get<int>();
        }
        ASSERT_GT(highAt, 0) << path;
        // The smaller rank is the better one. The own rank comes from its separate field, so this
        // also ties the list to the own line.
        EXPECT_LT(highAt, d["player_rank"].get<int>()) << path;
    }
    // A player without any score is listed with rank 0.
    auto none = NewPlayer("rank-none");
    // 0 is no place in the list but means not ranked.
    EXPECT_EQ(none->Post(P(Api::DailyRank), Who(*none)).Body["data"]["player_rank"], 0);
}

// Ranking reads are answered beside the writes that change them, from memory where they can
// be: each player reads back its own total as its last level end answered it, and a token cut
// by a newer login is refused from then on, while other threads log in and write.
TEST_F(ServerApiTest, RankingReadsBesideWritesAndLoginsSeeTheLatestOwnScoreAndToken) {
    constexpr int kPlayers = 4, kRounds = 15;
    std::vector<std::unique_ptr<GameClient>> players;
    for (int p = 0; p < kPlayers; ++p) players.push_back(NewPlayer("rank-beside"));
    // The token to be cut is known to the server before the cut: its reads are answered from memory.
    const std::string cutAccount = "rank-cut-" + std::to_string(std::time(nullptr));
    GameClient cut(_server->Port());
    ASSERT_EQ(cut.Login(cutAccount).Code(), 0);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(cut.Post(P(Api::TotalRank), Who(cut)).Code(), 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p) {
        threads.emplace_back([&, p] {
            GameClient& c = *players[static_cast<size_t>(p)];
            for (int i = 0; i < kRounds; ++i) {
                const Reply end = c.Post(P(Api::StageComplete),
                                         LevelReport(c.PlayerId, 10001, false, 0, {Crush(1 + i % 5, 3)}));
                const Reply rank = c.Post(P(Api::TotalRank), Who(c));
                if (end.Code() != 0 || rank.Code() != 0 || rank.Body["data"]["player_score"] != end.Item(6)) {
                    ADD_FAILURE() << "player " << p << ", round " << i << ": " << end.Body.dump() << "\n"
                                  << rank.Body.dump();
                    ++wrong;
                    return;
                }
            }
        });
    }
    // Newer logins cut some of the tokens known so far while the first one is read with; the
    // newest few are valid afterwards, whatever had been answered from memory before.
    std::vector<std::string> tokens = {cut.Token};
    threads.emplace_back([&] {
        GameClient again(_server->Port());
        for (int i = 0; i < GameRules::S_LiveTokensPerPlayer; ++i) {
            if (again.Login(cutAccount).Code() != 0) ++wrong;
            tokens.push_back(again.Token);
            if (again.Post(P(Api::TotalRank), Who(again)).Code() != 0) ++wrong;
        }
    });
    threads.emplace_back([&, first = cut.Token] {
        GameClient old(_server->Port());
        old.Token = first;
        old.PlayerId = cut.PlayerId;
        for (int i = 0; i < kRounds; ++i) {
            const int code = old.Post(P(Api::TotalRank), Who(old)).Code();
            if (code != 0 && code != Code::BadToken) ++wrong;
        }
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    int valid = 0;
    for (const auto& token : tokens) {
        cut.Token = token;
        const int code = cut.Post(P(Api::TotalRank), Who(cut)).Code();
        EXPECT_TRUE(code == 0 || code == Code::BadToken) << code;
        valid += code == 0 ? 1 : 0;
    }
    EXPECT_EQ(valid, GameRules::S_LiveTokensPerPlayer);
}

TEST_F(ServerApiTest, TimeEndpointAnswersUnixSeconds) {
    GameClient c(_server->Port());
    const Reply r = c.Get(P(Api::Time));
    ASSERT_EQ(r.Status, 200);
    // Allows five seconds for the request and for the clock ticking over between the two readings.
    EXPECT_NEAR(r.Body["CurrentTime"].get<double>(), static_cast<double>(std::time(nullptr)), 5.0);
}

// Many threads act as one player at the same time. If two requests read the same balance and both
// wrote it back, one change would be lost and the sums at the end would not match.
TEST_F(ServerApiTest, ConcurrentSpendingAndEarningLoseNoUpdate) {
    auto owner = NewPlayer("concurrent");
    // Win the first level once, so every further win pays the repeat award of 10 coins.
    ASSERT_EQ(owner->Post(P(Api::StageComplete), LevelReport(owner->PlayerId, 10001, true, 1, {Crush(1, 2)}))
                  .Item(1),
              600);
    constexpr int kThreads = 8, kRounds = 15;
    // Counters replace assertions inside the threads; the results are judged once all threads have
    // been joined.
    std::atomic<int> earned{0}, spent{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread has its own client and connection but shares the player's token and id, so
        // all of them change the same player.
        threads.emplace_back([&, t] {
            GameClient c(_server->Port());
            c.Token = owner->Token;
            c.PlayerId = owner->PlayerId;
            for (int i = 0; i < kRounds; ++i) {
                Reply r;
                // Odd and even threads are out of step, so earning and spending meet in every
                // round and not in turns.
                if ((i + t) % 2 == 0) {
                    r = c.Post(P(Api::StageComplete), LevelReport(c.PlayerId, 10001, true, 1, {Crush(2, 2)}));
                    if (r.Code() == 0) ++earned;
                } else {
                    r = c.Post(P(Api::StageConsume),
                               Json{{"player_id", c.PlayerId},
                                    {"props", Json::parse(R"([{"prop_id":1,"prop_num":60}])")},
                                    {"scenes", 4}});
                    if (r.Code() == 0) ++spent;
                }
                // Running out of coins is a legal outcome when spending outpaces earning; any
                // other refusal is a failure.
                if (r.Code() != 0 && r.Code() != Code::NotEnoughItems) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // Takes a hammer from the bag, which leaves the coins alone, to get an answer that shows the
    // final bag.
    const Reply check =
        owner->Post(P(Api::StageConsume), Json{{"player_id", owner->PlayerId},
                                               {"props", Json::parse(R"([{"prop_id":13,"prop_num":1}])")},
                                               {"scenes", 4}});
    // Only accepted requests enter the sum. With 10 wins and 5 purchases, for example, it would be
    // 600 + 100 - 300 = 400.
    EXPECT_EQ(check.Item(1), 600 + 10 * earned.load() - 60 * spent.load());
    // The first win and every repeat crush two cells, 4 points each.
    EXPECT_EQ(check.Item(6), 4 + 4 * earned.load());
}

// An answer is a promise: whatever the client was told must be in the database after the process
// was killed without warning.
TEST(ServerDurabilityTest, EveryAnsweredReportSurvivesAHardKill) {
    TestDatabase db(kPostgres);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    ServerProcess server;
    ASSERT_TRUE(server.Start(db.Database(), FixtureContentDir())) << server.Error;
    GameClient login(server.Port());
    ASSERT_EQ(login.Login("durable").Code(), 0);

    // Kill the process while reports are in flight.
    LevelEndBurst burst(server.Port(), login, 4);
    // Waits until enough reports were answered, but asserts this only after the kill and the stop,
    // since a failed assertion returns from the test at once.
    const bool started = burst.WaitForAnswered(150);
    // The kill comes before the burst is stopped, so some reports are cut off between being sent
    // and being answered.
    server.HardKill();
    burst.Stop();
    ASSERT_TRUE(started) << "the burst never got going";

    ServerProcess restarted;
    ASSERT_TRUE(restarted.Start(db.Database(), FixtureContentDir())) << restarted.Error;
    GameClient after(restarted.Port());
    const Reply r = after.Login("durable");
    ASSERT_EQ(r.Code(), 0);
    // Answered reports are the lower bound and sent ones the upper. A report that was stored but
    // whose answer got lost lies in between, and none may count twice.
    EXPECT_GE(r.Item(6), LevelEndBurst::kScorePerReport * burst.Answered.load());
    EXPECT_LE(r.Item(6), LevelEndBurst::kScorePerReport * burst.Sent.load());
}

// A stop in the middle of a burst: every request is either answered and kept, or refused
// before it was read and not applied.
TEST(ServerDurabilityTest, SigtermMidBurstKeepsExactlyTheAnsweredChanges) {
    TestDatabase db(kPostgres);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    ServerProcess server;
    ASSERT_TRUE(server.Start(db.Database(), FixtureContentDir())) << server.Error;
    GameClient login(server.Port());
    ASSERT_EQ(login.Login("graceful").Code(), 0);

    LevelEndBurst burst(server.Port(), login, 8);
    const bool started = burst.WaitForAnswered(150);
    // The burst is still sending when the stop arrives. The server must finish within the limit
    // and exit with 0.
    EXPECT_EQ(server.StopWithin(30), 0);
    burst.Stop();
    ASSERT_TRUE(started) << "the burst never got going";
    EXPECT_EQ(burst.Refused.load(), 0);

    ServerProcess restarted;
    ASSERT_TRUE(restarted.Start(db.Database(), FixtureContentDir())) << restarted.Error;
    GameClient after(restarted.Port());
    const Reply r = after.Login("graceful");
    ASSERT_EQ(r.Code(), 0);
    // Stricter than after a hard kill: the score has to match the answered reports exactly, so no
    // change may be kept whose answer never arrived.
    EXPECT_EQ(r.Item(6), LevelEndBurst::kScorePerReport * burst.Answered.load());
}

// Uses a database of its own, so whole lists can be compared and not just the order of two
// players.
TEST(ServerRankTest, TheOwnLineAndTheListComeFromOneMomentAndSurviveARestart) {
    TestDatabase db(kPostgres);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    // Held by pointer so that a second process can take its place on the same database later in
    // the test.
    auto server = std::make_unique<ServerProcess>();
    ASSERT_TRUE(server->Start(db.Database(), FixtureContentDir())) << server->Error;
    GameClient alpha(server->Port()), beta(server->Port());
    ASSERT_EQ(alpha.Login("alpha", 0, "Alpha").Code(), 0);
    ASSERT_EQ(beta.Login("beta", 0, "Beta").Code(), 0);
    // A crush of n cells adds n x n points, so the number of cells fixes the score.
    auto play = [](GameClient& c, int cells) {
        return c.Post(P(Api::StageComplete), LevelReport(c.PlayerId, 10001, false, 0, {Crush(1, cells)}))
            .Code();
    };
    // (own rank, own score, the list as name:score)
    auto read = [](GameClient& c, std::string_view path) {
        // Rank, score and list all come from a single answer. Asking twice could mix two moments
        // and hide a disagreement between them.
        const Json d = c.Post(P(path), {{"player_id", c.PlayerId}}).Body["data"];
        std::string list;
        for (const auto& line : d["rank_arr"])
            list += line["name"].get<std::string>() + ":" + std::to_string(line["score"].get<int>()) + " ";
        return std::to_string(d["player_rank"].get<int>()) + " " +
               std::to_string(d["player_score"].get<int>()) + " | " + list;
    };
    // Gives 3 x 3 = 9 and 6 x 6 = 36, which puts Beta first on all three boards.
    ASSERT_EQ(play(alpha, 3), 0);
    ASSERT_EQ(play(beta, 6), 0);
    for (auto path : {Api::TotalRank, Api::WeeklyRank, Api::DailyRank})
        EXPECT_EQ(read(alpha, path), "2 9 | Beta:36 Alpha:9 ") << path;
    // A fresh score shows at once, in the own line and in the list alike.
    ASSERT_EQ(play(alpha, 10), 0);
    // 9 + 10 x 10 = 109 overtakes 36. Both the order of the list and the own rank must have
    // changed on the very next read.
    EXPECT_EQ(read(alpha, Api::DailyRank), "1 109 | Alpha:109 Beta:36 ");
    EXPECT_EQ(read(beta, Api::TotalRank), "2 36 | Alpha:109 Beta:36 ");

    // The new process starts with nothing but the database, so the rankings read below must come
    // from what was stored.
    server->Stop();
    server = std::make_unique<ServerProcess>();
    ASSERT_TRUE(server->Start(db.Database(), FixtureContentDir())) << server->Error;
    // The restarted server has its own port, so the earlier clients cannot be used any more.
    GameClient again(server->Port());
    ASSERT_EQ(again.Login("beta", 0, "Beta").Code(), 0);
    for (auto path : {Api::TotalRank, Api::WeeklyRank, Api::DailyRank})
        EXPECT_EQ(read(again, path), "2 36 | Alpha:109 Beta:36 ") << path;
}

#ifdef MT_TEST_POSTGRES
// Locks inside one process cannot protect a player here, because two processes change the same
// one. The balance comes out right only if the database keeps the changes apart.
TEST(PgSharedDatabaseTest, TwoServersShareOneDatabaseWithoutLostUpdates) {
    TestDatabase db(true);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    ServerProcess a, b;
    ASSERT_TRUE(a.Start(db.Database(), FixtureContentDir())) << a.Error;
    ASSERT_TRUE(b.Start(db.Database(), FixtureContentDir())) << b.Error;
    GameClient owner(a.Port());
    ASSERT_EQ(owner.Login("shared").Code(), 0);
    // The same player spends coins through both processes at once.
    constexpr int kThreads = 6, kRounds = 10;
    std::atomic<int> spent{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Even threads talk to the first server and odd ones to the second, with a token that
            // the first one issued. The second must therefore accept it from the shared database.
            GameClient c(t % 2 == 0 ? a.Port() : b.Port());
            c.Token = owner.Token;
            c.PlayerId = owner.PlayerId;
            for (int i = 0; i < kRounds; ++i) {
                const Reply r = c.Post(P(Api::StageConsume),
                                       Json{{"player_id", c.PlayerId},
                                            {"props", Json::parse(R"([{"prop_id":1,"prop_num":60}])")},
                                            {"scenes", 4}});
                if (r.Code() == 0)
                    ++spent;
                else if (r.Code() != Code::NotEnoughItems)
                    ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // The 60 attempts far exceed what the coins allow. 8 x 60 = 480 leaves 20, so a ninth success
    // would mean that the same coins were spent twice.
    EXPECT_EQ(spent.load(), 8);  // 500 coins buy eight hammers at 60
    GameClient check(b.Port());
    // Logging in again finds the same player and returns the bag, read this time through the
    // second server.
    EXPECT_EQ(check.Login("shared").Item(1), 500 - 60 * spent.load());

    // A score accepted by one server reaches the other's rankings within its refresh.
    ASSERT_EQ(check.Post(P(Api::DailyRank), {{"player_id", check.PlayerId}}).Code(), 0);  // b's index is up
    ASSERT_EQ(
        owner.Post(P(Api::StageComplete), LevelReport(owner.PlayerId, 10001, false, 0, {Crush(1, 7)})).Code(),
        0);
    // The target is 7 x 7 = 49. The other server learns of the score with a delay, so it is asked
    // every 50 ms for up to ten seconds.
    int seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen != 49 && std::chrono::steady_clock::now() < deadline) {
        seen = check.Post(P(Api::DailyRank), {{"player_id", check.PlayerId}})
                   .Body["data"]["player_score"]
                   .get<int>();
        if (seen != 49) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(seen, 49);
}
#endif

#ifndef MT_TEST_POSTGRES
// The allowance is a burst of 2 that refills at half a request per second, so the quick calls here
// meet an allowance that has not recovered.
TEST(ServerStartTest, RateLimitAnswers429PerClient) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", FixtureContentDir(),
                             {"--rate-limit", "0.5", "--rate-burst", "2"}))
        << server.Error;
    GameClient c(server.Port());
    ASSERT_EQ(c.Login("limited").Code(), 0);
    const Json who = {{"player_id", c.PlayerId}};
    // The login before did not draw on the player's own allowance: two more requests pass and the
    // third is the one refused.
    EXPECT_EQ(c.Post(P(Api::BoxList), who).Code(), 0);
    EXPECT_EQ(c.Post(P(Api::BoxList), who).Code(), 0);
    const Reply limited = c.Post(P(Api::BoxList), who);
    // This refusal shows in the HTTP status as well as in the code of the body.
    EXPECT_EQ(limited.Status, 429);
    EXPECT_EQ(limited.Code(), Code::TooManyRequests);
    // Another client is not held back by the first one.
    GameClient other(server.Port());
    EXPECT_EQ(other.Login("limited-other").Code(), 0);
}

// Made-up tokens count against the client's address, so they buy no fresh allowance.
TEST(ServerStartTest, RandomTokensFromOneClientAreLimited) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", FixtureContentDir(),
                             {"--rate-limit", "0.5", "--rate-burst", "4"}))
        << server.Error;
    GameClient c(server.Port());
    ASSERT_EQ(c.Login("guesser").Code(), 0);
    const Json who = {{"player_id", c.PlayerId}};
    EXPECT_EQ(c.Post(P(Api::BoxList), who).Code(), 0);  // a valid token is not the address's count
    // The address has a burst of 4. The login took one, so three made-up tokens are still checked
    // and found bad before the rest are held back unchecked.
    std::vector<int> codes;
    for (int i = 0; i < 6; ++i) {
        // Each token is different but has the length of a real one, so a count kept per token
        // would never fill up.
        c.Token = std::string(63, 'a') + static_cast<char>('0' + i);
        codes.push_back(c.Post(P(Api::BoxList), who).Code());
    }
    const std::vector<int> expected = {Code::BadToken,        Code::BadToken,        Code::BadToken,
                                       Code::TooManyRequests, Code::TooManyRequests, Code::TooManyRequests};
    EXPECT_EQ(codes, expected);
}

TEST(ServerStartTest, RepeatedRefusalsAreLoggedOnceWithACount) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", FixtureContentDir())) << server.Error;
    GameClient c(server.Port());
    ASSERT_EQ(c.Login("noisy").Code(), 0);
    // Has the length of a real token but was never issued, so every request below is refused for
    // the same reason.
    c.Token = std::string(64, 'f');
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(c.Post(P(Api::BoxList), {{"player_id", c.PlayerId}}).Code(), Code::BadToken);
    // The summary line is written when the server stops, so the log has to be read after this.
    server.Stop();
    const std::string log = server.Log();
    size_t lines = 0;
    // Counts the lines by their fixed text. Searching on from at + 1 keeps the loop from finding
    // the same place again.
    for (size_t at = log.find("unknown or expired token"); at != std::string::npos;
         at = log.find("unknown or expired token", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log;  // the first refusal, then its count when the server stops
    // 25 refusals are one logged in full and 24 merely counted.
    EXPECT_NE(log.find("(24 more in 10 s)"), std::string::npos) << log;
}

// A bad redeem code file stops the start with the entry named by its place, never by its code.
TEST(ServerStartTest, ABadRedeemCodeFileIsAStartUpError) {
    TempDir dir;
    const std::string good = R"("GOOD":[{"prop_id":1,"prop_num":5}])";
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"not JSON", "{", "not a JSON object"},
        {"unknown prop", "{" + good + R"(,"SECRET":[{"prop_id":999,"prop_num":1}]})",
         "entry 2 (a code of 6 bytes)"},
        {"no count", "{" + good + R"(,"SECRET":[{"prop_id":1}]})", "needs a count above 0"},
        {"total score", R"({"SECRET":[{"prop_id":6,"prop_num":99999}]})", "prop 6 is a count the game keeps"},
        {"stars collected",
         "{" + good + R"(,"SECRET":[{"prop_id":1,"prop_num":5},{"prop_id":5,"prop_num":3}]})",
         "entry 2 (a code of 6 bytes): prop 5 is a count"},
        {"score multiplier", R"({"SECRET":[{"prop_id":4,"prop_num":9}]})", "prop 4 is a count"},
        {"boxes opened", R"({"SECRET":[{"prop_id":7,"prop_num":1}]})", "prop 7 is a count"},
        {"empty list", R"({"SECRET":[]})", "entry 1"},
        {"text count", R"({"SECRET":[{"prop_id":1,"prop_num":"5"}]})", "entry 1"},
        {"over-long code", "{\"" + std::string(65, 'S') + R"(":[{"prop_id":1,"prop_num":1}]})",
         "1 to 64 bytes"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path() + "/keys.json";
        std::ofstream(path) << c.text;
        std::string output;
        EXPECT_EQ(
            RunServerCommand({"--cd-keys", path, "--database", dir.Path() + "/s.sqlite", "--content-dir",
                              FixtureContentDir(), "--port", "0", "--admin-port", "-1"},
                             output),
            1)
            << c.name;
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.name << ": " << output;
        EXPECT_EQ(output.find("SECRET"), std::string::npos) << c.name << ": " << output;
    }
    std::string output;
    EXPECT_EQ(
        RunServerCommand({"--cd-keys", dir.Path() + "/missing.json", "--database", dir.Path() + "/s.sqlite",
                          "--content-dir", FixtureContentDir(), "--port", "0", "--admin-port", "-1"},
                         output),
        1);
    EXPECT_NE(output.find("cannot read the redeem code file"), std::string::npos) << output;
}

// Loads the real content in place of the fixture, to catch tables that the loader refuses.
TEST(ServerStartTest, ShippedContentLoadsAndServesALogin) {
    TempDir dir;
    ServerProcess server;
    // Falls back to the working directory when the variable is unset; building a string from a
    // null pointer would be undefined.
    const char* src = std::getenv("MT_SOURCE_DIR");
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", std::string(src ? src : ".") + "/content"))
        << server.Error;
    GameClient c(server.Port());
    const Reply r = c.Login("shipped");
    ASSERT_EQ(r.Code(), 0) << r.Body.dump();
    EXPECT_EQ(r.Body["data"]["last_stage_id"], 10001);
    // Asks just for some coins, so the starting amount can be changed in the content without
    // breaking this test.
    EXPECT_GT(r.Item(1), 0);
}
#endif

}  // namespace
}  // namespace server::test
