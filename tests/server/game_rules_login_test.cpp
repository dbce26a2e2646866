// Logins driven directly on a real SQLite file at a chosen time: what a first login stores and
// answers, byte for byte, and a first login that finds its account made meanwhile.
#include <gtest/gtest.h>

#include <regex>

#include "protocol/prop_id.h"
#include "rules_on_file.h"
#include "server/game_rules.h"
#include "server/game_tables.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/storage.h"
#include "server/token_util.h"

namespace server::test {
namespace {

constexpr int64_t kNow = 1798419600;  // 2026-12-28 01:00:00 UTC

// A transaction whose first look-up of an account misses, as when another server makes the
// account between this login's look-up and its insert.
class LateAccountTx : public StorageTx {
public:
    explicit LateAccountTx(StorageTx& tx) : _tx(tx) {}

    std::optional<int64_t> FindAccount(const std::string& accountId, int accountType) override {
        if (_missed++ == 0) return std::nullopt;
        return _tx.FindAccount(accountId, accountType);
    }
    std::optional<int64_t> InsertPlayer(const PlayerRow& row) override { return _tx.InsertPlayer(row); }
    std::optional<PlayerRow> LoadPlayer(int64_t playerId) override { return _tx.LoadPlayer(playerId); }
    bool LockPlayer(int64_t playerId) override { return _tx.LockPlayer(playerId); }
    bool SavePlayer(const PlayerRow& row) override { return _tx.SavePlayer(row); }
    bool InsertToken(const std::string& tokenHash, int64_t playerId, int64_t expiresAt) override {
        return _tx.InsertToken(tokenHash, playerId, expiresAt);
    }
    std::optional<int64_t> LookupToken(const std::string& tokenHash, int64_t now) override {
        return _tx.LookupToken(tokenHash, now);
    }
    bool KeepNewestTokens(int64_t playerId, const std::string& issuedHash, int keep) override {
        return _tx.KeepNewestTokens(playerId, issuedHash, keep);
    }
    bool SweepExpired(int64_t now) override { return _tx.SweepExpired(now); }
    std::optional<std::string> FindApplied(int64_t playerId, const std::vector<std::string>& keys,
                                           int64_t now) override {
        return _tx.FindApplied(playerId, keys, now);
    }
    bool InsertApplied(int64_t playerId, const std::string& key, const std::string& answer, int64_t now,
                       int64_t expiresAt) override {
        return _tx.InsertApplied(playerId, key, answer, now, expiresAt);
    }
    bool ProbeWrite() override { return _tx.ProbeWrite(); }
    bool AddScore(Board board, int64_t period, int64_t playerId, int64_t delta, int64_t now) override {
        return _tx.AddScore(board, period, playerId, delta, now);
    }
    bool SetScore(Board board, int64_t period, int64_t playerId, int64_t score, int64_t now) override {
        return _tx.SetScore(board, period, playerId, score, now);
    }
    std::vector<ScoreRow> ScoresSince(int64_t since, int64_t weekKey, int64_t day) override {
        return _tx.ScoresSince(since, weekKey, day);
    }
    bool Commit() override { return _tx.Commit(); }

private:
    StorageTx& _tx;
    int _missed = 0;
};

class GameRulesLoginTest : public RulesOnFile {
protected:
    // A login's answer, its token blanked (it is random).
    std::string Login(const Json& body, int64_t now, bool lateAccount = false) {
        RuleAnswer a;
        EXPECT_TRUE(_storage->Run(true, [&](StorageTx& tx) {
            if (lateAccount) {
                LateAccountTx late(tx);
                a = _rules->Login(late, body, now);
            } else {
                a = _rules->Login(tx, body, now);
            }
            return a.Code == 0;
        }));
        return std::regex_replace(a.Text(), std::regex(R"("login_token":"[0-9a-f]{64}")"),
                                  R"("login_token":"")");
    }

    PlayerRow Row(int64_t playerId) {
        PlayerRow row;
        EXPECT_TRUE(_storage->Run(false, [&](StorageTx& tx) {
            row = tx.LoadPlayer(playerId).value_or(PlayerRow{});
            return true;
        }));
        return row;
    }
};

// Clients parse the answer and stored rows are read by every later server, so a first login
// must keep writing exactly these bytes; a second login at the same moment reads the new player
// back and stores it unchanged.
TEST_F(GameRulesLoginTest, AFirstLoginStoresAndAnswersTheBytesItAlwaysHas) {
    const Json body = {{"account_id", "first"},
                       {"account_type", 0},
                       {"name", "Ann \"A\" \xc3\xa9"},
                       {"avatar", "a/1.png"},
                       {"device_id", "dev"}};
    const std::string answer =
        R"({"code":0,"message":"ok","data":{"player_id":1,"name":"Ann \"A\" é","avatar":"a/1.png",")"
        R"(login_token":"","firstLogin":"2026-12-28 01:00:00","last_login":"2026-12-28 01:00:00","s)"
        R"(how_id":"10000001","last_stage_id":10001,"player_source_data":[{"prop_id":1,"prop_num":5)"
        R"(00},{"prop_id":2,"prop_num":5},{"prop_id":4,"prop_num":1},{"prop_id":5,"prop_num":0},{"p)"
        R"(rop_id":6,"prop_num":0},{"prop_id":7,"prop_num":0},{"prop_id":11,"prop_num":2},{"prop_id)"
        R"(":12,"prop_num":2},{"prop_id":13,"prop_num":2}],"player_color_level_data":[{"color":1,"l)"
        R"(evel":1,"attack":10,"upgrade_props":[{"prop_id":1,"prop_num":100}]},{"color":2,"level":1)"
        R"(,"attack":10,"upgrade_props":[{"prop_id":1,"prop_num":100}]},{"color":3,"level":1,"attac)"
        R"(k":10,"upgrade_props":[{"prop_id":1,"prop_num":100}]},{"color":4,"level":1,"attack":10,")"
        R"(upgrade_props":[{"prop_id":1,"prop_num":100}]},{"color":5,"level":1,"attack":10,"upgrade)"
        R"(_props":[{"prop_id":1,"prop_num":100}]}]}})";
    const std::string state =
        R"({"last_stage_id":10001,"bag":[{"p":1,"n":500},{"p":2,"n":5},{"p":4,"n":1},{"p":5,"n":0},)"
        R"({"p":6,"n":0},{"p":7,"n":0},{"p":11,"n":2},{"p":12,"n":2},{"p":13,"n":2}],"colors":[{"c")"
        R"(:1,"lv":1,"exp":0},{"c":2,"lv":1,"exp":0},{"c":3,"lv":1,"exp":0},{"c":4,"lv":1,"exp":0},)"
        R"({"c":5,"lv":1,"exp":0}],"stages":[],"sign_in":{"cycle":0,"last_day":-1},"daily":{"day":2)"
        R"(0815,"counters":[0,0,0,0,0,0,0,0],"claimed_tasks":[]},"totals":[0,0,0,0,0,0,0,0],"achiev)"
        R"(ements":[],"revives":0,"cd_keys":[],"discolors":0})";
    EXPECT_EQ(Login(body, kNow), answer);
    const PlayerRow made = Row(1);
    EXPECT_EQ(made.State, state);
    EXPECT_EQ(made.Name, "Ann \"A\" \xc3\xa9");
    EXPECT_EQ(made.Avatar, "a/1.png");
    EXPECT_EQ(made.DeviceId, "dev");
    EXPECT_EQ(made.CreatedAt, kNow);
    EXPECT_EQ(made.LastLogin, kNow);

    EXPECT_EQ(Login(body, kNow), answer);
    const PlayerRow again = Row(1);
    EXPECT_EQ(again.State, state);
    EXPECT_EQ(again.LastLogin, kNow);

    // Tokens handed out before are found by their stored digest.
    EXPECT_EQ(TokenUtil::HashToken("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // A player made the next day starts with that day's counters.
    Login({{"account_id", "next"}, {"account_type", 0}}, kNow + 86400);
    EXPECT_EQ(Row(2).State, std::regex_replace(state, std::regex(R"("day":20815)"), R"("day":20816)"));
}

// The insert finds the account taken: the login goes on with that player as it is stored.
TEST_F(GameRulesLoginTest, AnAccountMadeBetweenTheLookUpAndTheInsertIsLoggedIntoAsItIs) {
    const Json body = {{"account_id", "raced"}, {"account_type", 0}, {"name", "Bo"}};
    ASSERT_NE(Login(body, kNow).find(R"("player_id":1,)"), std::string::npos);
    ASSERT_TRUE(_storage->Run(true, [&](StorageTx& tx) {
        auto player = PlayerRecord::Load(tx, 1, kNow);
        PlayerBag(player.State).Add(protocol::PropId::Coins, 1000);
        return player.Save(tx);
    }));
    const std::string before = Row(1).State;

    const std::string later = Login(body, kNow + 60, true);
    EXPECT_NE(later.find(R"("player_id":1,)"), std::string::npos) << later;
    EXPECT_NE(later.find(R"({"prop_id":1,"prop_num":1500})"), std::string::npos) << later;
    EXPECT_NE(later.find(R"("last_login":"2026-12-28 01:00:00")"), std::string::npos) << later;
    EXPECT_EQ(Row(1).State, before);
    EXPECT_EQ(Row(1).LastLogin, kNow + 60);
    EXPECT_TRUE(Row(2).AccountId.empty());  // no second player
}

}  // namespace
}  // namespace server::test
