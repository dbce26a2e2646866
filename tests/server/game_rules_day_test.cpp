// Rules that depend on the UTC day and week, driven directly with chosen times: the sign-in
// cycle, the daily reset of tasks and the periods of the rankings.
#include <gtest/gtest.h>

#include <algorithm>

#include "rules_on_file.h"
#include "server/game_rules.h"
#include "server/game_tables.h"
#include "server/storage.h"
#include "server/token_util.h"

namespace server::test {
namespace {

// Length of one UTC day in seconds. Every date in these tests is kMonday plus a multiple of it, so
// the exact second of a day change can be hit.
constexpr int64_t kDay = 86400;
constexpr int64_t kMonday = 1798416000;  // 2026-12-28 00:00:00 UTC, a Monday

class GameRulesDayTest : public RulesOnFile {
protected:
    // Runs one rule as the server does and answers its JSON.
    Json Do(const std::function<RuleAnswer(StorageTx&)>& rule) {
        RuleAnswer a;
        // The lambda reports whether the rule accepted the request, while Run is expected to
        // return true in both cases. A refusal such as code 104 is therefore a normal answer here,
        // and only a failing storage call fails the test.
        EXPECT_TRUE(_storage->Run(true, [&](StorageTx& tx) {
            a = rule(tx);
            return a.Code == 0;
        }));
        return Json::parse(a.Text());
    }

    // The account string serves as the name too. Later rules need the player id returned here, and
    // a test that logs in starts with the new player's 500 coins.
    int Login(const std::string& account, int64_t now) {
        Json body = {{"account_id", account}, {"account_type", 0}, {"name", account}};
        return Do([&](StorageTx& tx) { return _rules->Login(tx, body, now); })["data"]["player_id"]
            .get<int>();
    }

    Json Sign(int player, int special, int64_t now) {
        return Do([&](StorageTx& tx) {
            return _rules->SignIn(tx, player, Json{{"is_special", special}}, now);
        });
    }

    // Reduces the calendar to one number per day of the cycle: 2 for a claimed day, 1 for the day
    // that can be claimed now, 0 for a day still ahead.
    std::vector<int> Statuses(int player, int64_t now) {
        Json cal = Do([&](StorageTx& tx) { return _rules->SignInList(tx, player, Json::object(), now); });
        std::vector<int> out;
        for (const auto& d : cal["data"]) out.push_back(d["status"].get<int>());
        return out;
    }
};

// The cycle moves with claims, not with the calendar. The claims fall on dates 0, 1, 4, 5, 6, 7
// and 8 after kMonday and fill cycle days 1 to 7.
TEST_F(GameRulesDayTest, SignInCycleAdvancesOneDayPerUtcDayAndStartsOver) {
    const int p = Login("calendar", kMonday);
    const int64_t noon = kMonday + kDay / 2;
    EXPECT_EQ(Sign(p, 0, noon)["code"], 0);
    EXPECT_EQ(Sign(p, 0, kMonday + kDay - 1)["code"], 104);  // still the same UTC day
    EXPECT_EQ(Statuses(p, kMonday + kDay), (std::vector<int>{2, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Sign(p, 0, kMonday + kDay)["code"], 0);
    // Two days away: the cycle waits at day 3 instead of starting over.
    EXPECT_EQ(Statuses(p, kMonday + 4 * kDay), (std::vector<int>{2, 2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Sign(p, 0, kMonday + 4 * kDay)["code"], 0);
    // Day 4 is the special day: doubled there.
    const Json doubled = Sign(p, 1, kMonday + 5 * kDay);
    ASSERT_EQ(doubled["code"], 0);
    EXPECT_EQ(doubled["data"]["multiple"], 2);
    // Dates 6, 7 and 8 claim cycle days 5, 6 and 7, which completes the cycle.
    for (int d = 6; d <= 8; ++d) ASSERT_EQ(Sign(p, 0, kMonday + d * kDay)["code"], 0);
    // On the date of the seventh claim the full cycle is still shown. The new one appears with the
    // next UTC day, not with the claim itself.
    EXPECT_EQ(Statuses(p, kMonday + 8 * kDay), (std::vector<int>{2, 2, 2, 2, 2, 2, 2}));
    // Listing changes no balance, so the claim below is the first payment of the new cycle: 500 +
    // 6 x 50 + 200 = 1000, and its 50 make 1050.
    EXPECT_EQ(Statuses(p, kMonday + 9 * kDay), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    // 500 at the start; days 1-3, 5-7 give 50 each, day 4 doubled gives 200.
    EXPECT_EQ(Sign(p, 0, kMonday + 9 * kDay)["player_source_data"][0],
              Json::parse(R"({"prop_id":1,"prop_num":1050})"));
}

// Nothing runs at midnight in this test. Passing a time from the next day is enough for the count
// and the claim mark of the day before to stop applying.
TEST_F(GameRulesDayTest, TasksStartAfreshEachUtcDay) {
    const int p = Login("tasks", kMonday);
    auto report = [&](int64_t now) {
        return Do([&](StorageTx& tx) {
            return _rules->Complete(tx, p, LevelReport(p, 10001, false, 0, {Crush(1, 2)}), now);
        });
    };
    auto claim = [&](int64_t now) {
        return Do([&](StorageTx& tx) { return _rules->TaskClaim(tx, p, Json{{"task_id", 101}}, now); });
    };
    ASSERT_EQ(report(kMonday + 10)["code"], 0);
    ASSERT_EQ(report(kMonday + 20)["code"], 0);
    ASSERT_EQ(claim(kMonday + 30)["code"], 0);
    EXPECT_EQ(claim(kMonday + 40)["code"], 104);
    const Json next =
        Do([&](StorageTx& tx) { return _rules->TaskList(tx, p, Json::object(), kMonday + kDay); });
    EXPECT_EQ(next["data"]["task_list"]["task_list"][0]["task_num"], 0);
    EXPECT_EQ(next["data"]["task_list"]["task_list"][0]["status"], 0);
    // The answer is 103 and no longer 104: the claim mark went together with the count, so the
    // task is simply not reached yet.
    EXPECT_EQ(claim(kMonday + kDay)["code"], 103);
}

// One report falls on the last second of a week and one just after it. The scores are 3 x 3 = 9
// and 4 x 4 = 16, so the total is 25 while the new day and week hold 16.
TEST_F(GameRulesDayTest, WeeklyAndDailyRankingsFollowTheirPeriods) {
    const int p = Login("ranked", kMonday);
    auto report = [&](int64_t now, int cells) {
        return Do([&](StorageTx& tx) {
            return _rules->Complete(tx, p, LevelReport(p, 10001, false, 0, {Crush(1, cells)}), now);
        });
    };
    auto own = [&](Board b, int64_t now) {
        return Do([&](StorageTx& tx) { return _rules->Rank(tx, p, b, now); })["data"]["player_score"]
            .get<int>();
    };
    ASSERT_EQ(report(kMonday - 1, 3)["code"], 0);  // Sunday, the week before
    ASSERT_EQ(report(kMonday + 1, 4)["code"], 0);  // Monday
    EXPECT_EQ(own(Board::Total, kMonday + 2), 25);
    EXPECT_EQ(own(Board::Weekly, kMonday + 2), 16);
    EXPECT_EQ(own(Board::Daily, kMonday + 2), 16);
    EXPECT_EQ(own(Board::Daily, kMonday + kDay), 0);
    // Six days on is the Sunday of the same week and still counts. One day later the next Monday
    // begins and the weekly score reads 0.
    EXPECT_EQ(own(Board::Weekly, kMonday + 6 * kDay), 16);
    EXPECT_EQ(own(Board::Weekly, kMonday + 7 * kDay), 0);
}

TEST_F(GameRulesDayTest, TokensExpireAfterTheirLifetime) {
    Json body = {{"account_id", "expiring"}, {"account_type", 0}};
    const Json login = Do([&](StorageTx& tx) { return _rules->Login(tx, body, kMonday); });
    // The token table is searched by hash, so the token from the login answer has to be hashed
    // before it can be looked up.
    const std::string hash = TokenUtil::HashToken(login["data"]["login_token"].get<std::string>());
    // Read from a default RuleOptions, the same value the fixture gives its rules, so the test
    // follows a changed default.
    const int64_t ttl = RuleOptions{}.TokenTtlSeconds;
    auto lookup = [&](int64_t now, const std::string& h) {
        std::optional<int64_t> id;
        EXPECT_TRUE(_storage->Run(false, [&](StorageTx& tx) {
            id = tx.LookupToken(h, now);
            return true;
        }));
        return id;
    };
    // The lifetime excludes its end: one second before kMonday + ttl the token still finds its
    // player, at exactly that second it finds none.
    EXPECT_EQ(lookup(kMonday + ttl - 1, hash), login["data"]["player_id"].get<int64_t>());
    EXPECT_FALSE(lookup(kMonday + ttl, hash).has_value());
    EXPECT_FALSE(lookup(kMonday, TokenUtil::HashToken("not a token")).has_value());
}

TEST_F(GameRulesDayTest, AKeptAnswerRepeatsForADayAndIsThenSwept) {
    const int p = Login("once", kMonday);
    std::vector<GameRules::RequestKey> keys;
    std::string why;
    ASSERT_TRUE(GameRules::RequestKeys("/consume", "key-1", Json::object(), "ABCDEF", 300, keys, why)) << why;
    const Json revive = {
        {"player_id", p}, {"props", Json::parse(R"([{"prop_id":1,"prop_num":100}])")}, {"scenes", 0}};
    auto pay = [&](int64_t now) {
        return Do([&](StorageTx& tx) {
                   return _rules->Once(tx, p, keys, now, [&] { return _rules->Consume(tx, p, revive, now); });
               })["player_source_data"][0]["prop_num"]
            .get<int>();  // coins
    };
    EXPECT_EQ(pay(kMonday), 400);
    EXPECT_EQ(pay(kMonday + GameRules::S_IdempotencySeconds - 1), 400);  // a repeat: the stored answer
    // Past its day the key is a new request; the sweep leaves what is still kept.
    ASSERT_TRUE(GameRules::Sweep(*_storage, kMonday + GameRules::S_IdempotencySeconds));
    EXPECT_EQ(pay(kMonday + GameRules::S_IdempotencySeconds), 300);
    EXPECT_EQ(pay(kMonday + GameRules::S_IdempotencySeconds + 10), 300);
}

// A database written before keys named their route still answers the changes it kept.
TEST_F(GameRulesDayTest, AnAnswerKeptUnderTheKeysOlderFormIsStillARepeat) {
    const int p = Login("once-before", kMonday);
    ASSERT_TRUE(_storage->Run(true, [&](StorageTx& tx) {
        return tx.InsertApplied(p, "k:key-1", R"({"code":0,"message":"kept"})", kMonday,
                                kMonday + GameRules::S_IdempotencySeconds);
    }));
    std::vector<GameRules::RequestKey> keys;
    std::string why;
    ASSERT_TRUE(GameRules::RequestKeys("/consume", "key-1", Json::object(), "ABCDEF", 300, keys, why)) << why;
    const Json revive = {
        {"player_id", p}, {"props", Json::parse(R"([{"prop_id":1,"prop_num":100}])")}, {"scenes", 0}};
    const Json answer = Do([&](StorageTx& tx) {
        return _rules->Once(tx, p, keys, kMonday + 60,
                            [&] { return _rules->Consume(tx, p, revive, kMonday + 60); });
    });
    EXPECT_EQ(answer["message"], "kept");
}

TEST_F(GameRulesDayTest, APlayerKeepsOnlyItsNewestTokens) {
    // Logins a second apart, and logins all in one second (their tokens expire together).
    for (const int64_t apart : {1, 0}) {
        Json body = {{"account_id", "often-" + std::to_string(apart)}, {"account_type", 0}};
        std::vector<std::string> hashes;
        for (int i = 0; i < GameRules::S_LiveTokensPerPlayer + 2; ++i) {
            const Json login =
                Do([&](StorageTx& tx) { return _rules->Login(tx, body, kMonday + i * apart); });
            hashes.push_back(TokenUtil::HashToken(login["data"]["login_token"].get<std::string>()));
        }
        std::vector<bool> live;
        ASSERT_TRUE(_storage->Run(false, [&](StorageTx& tx) {
            for (const auto& h : hashes) live.push_back(tx.LookupToken(h, kMonday + 10).has_value());
            return true;
        }));
        EXPECT_EQ(std::count(live.begin(), live.end(), true), GameRules::S_LiveTokensPerPlayer) << apart;
        EXPECT_TRUE(live.back()) << apart;  // the token just issued is always one of them
        if (apart == 1) {
            EXPECT_FALSE(live[0] || live[1]);  // the oldest two went
        }
    }
}

}  // namespace
}  // namespace server::test
