// Exactly once under concurrency: many copies of one state change arriving at the same moment
// (the client's retries under one Idempotency-Key, or one signed body replayed), to one server
// and to two servers sharing a database, are applied once and all answered with the kept answer.
// Built twice: on a temporary SQLite file, and (MT_TEST_POSTGRES) on the PostgreSQL of MT_PG_URL.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "protocol/api_path.h"
#include "server/storage.h"
#include "server_harness.h"

namespace server::test {
namespace {

namespace Api = protocol::ApiPath;

#ifdef MT_TEST_POSTGRES
constexpr bool kPostgres = true;
#define ServerOnceTest PgServerOnceTest
#define StorageOnceTest PgStorageOnceTest
#else
constexpr bool kPostgres = false;
#endif

constexpr int kCopies = 50;
const std::string kCode = "ONCE-ONLY";

std::string WriteCdKeys(const TempDir& dir) {
    const std::string path = dir.Path() + "/cd_keys.json";
    std::ofstream(path) << Json{{kCode, Json::array({Json{{"prop_id", 1}, {"prop_num", 250}}})}}.dump();
    return path;
}

// The bag an answer carries, at its top or in its data.
Json BagOf(const Json& body) {
    if (body.contains("player_source_data")) return body["player_source_data"];
    if (body.contains("data") && body["data"].is_object() && body["data"].contains("player_source_data"))
        return body["data"]["player_source_data"];
    return Json();
}

// One state-changing route: what makes the change possible, and the change.
struct Change {
    const char* name;
    std::string_view path;
    std::function<void(GameClient&)> prepare;
    std::function<Json(const GameClient&)> record;
};

void Report(GameClient& c, int stage, bool win, int stars, int cells) {
    ASSERT_EQ(
        c.Post(std::string(Api::StageComplete), LevelReport(c.PlayerId, stage, win, stars, {Crush(1, cells)}))
            .Code(),
        0);
}

std::vector<Change> Changes() {
    auto who = [](const GameClient& c) { return Json{{"player_id", c.PlayerId}}; };
    auto nothing = [](GameClient&) {};
    return {
        {"level end", Api::StageComplete, nothing,
         [](const GameClient& c) { return LevelReport(c.PlayerId, 10001, true, 1, {Crush(1, 4)}); }},
        {"revive", Api::StageConsume, nothing,
         [](const GameClient& c) {
             return Json{{"player_id", c.PlayerId},
                         {"props", Json::array({Json{{"prop_id", 1}, {"prop_num", 100}}})},
                         {"scenes", 0}};
         }},
        {"colour upgrade", Api::UpgradeColor, nothing,
         [](const GameClient& c) {
             return Json{{"player_id", c.PlayerId}, {"color", 1}};
         }},
        // Six stars open the first box; a second claim would open the second.
        {"star box", Api::Box,
         [](GameClient& c) {
             Report(c, 10001, true, 3, 3);
             Report(c, 10002, true, 3, 3);
         },
         who},
        {"sign-in", Api::SignReward, nothing,
         [](const GameClient& c) {
             return Json{{"player_id", c.PlayerId}, {"is_special", 0}};
         }},
        {"task", Api::Task,
         [](GameClient& c) {
             Report(c, 10001, false, 0, 2);
             Report(c, 10001, false, 0, 2);
         },
         [](const GameClient& c) {
             return Json{{"player_id", c.PlayerId}, {"task_id", 101}};
         }},
        {"achievement", Api::Achievement, [](GameClient& c) { Report(c, 10001, true, 1, 2); },
         [](const GameClient& c) {
             return Json{{"player_id", c.PlayerId}, {"achievement_id", 2}};
         }},
        {"redeem code", Api::CdKey, nothing,
         [](const GameClient& c) {
             return Json{{"player_id", c.PlayerId}, {"cd_key", kCode}};
         }},
    };
}

enum class Copy { SameKey, ExactReplay };

// Sends kCopies copies of one change at the same moment, spread over the ports, and checks
// that every copy got the same success and that the player's bag moved once.
void ExpectAppliedOnce(const std::vector<int>& ports, const Change& change, Copy copy) {
    static std::atomic<int> serial{0};
    const std::string account = "once-" + std::to_string(++serial) + "-" + std::to_string(std::time(nullptr));
    GameClient owner(ports.front());
    ASSERT_EQ(owner.Login(account).Code(), 0);
    change.prepare(owner);
    if (::testing::Test::HasFatalFailure()) return;
    const Json record = change.record(owner);
    const std::string path(change.path);
    const int64_t now = std::time(nullptr);
    const std::string body = owner.Body(record, now), sig = GameClient::Sign(body, now);
    const std::string key = "copies-of-" + account;

    std::vector<Reply> replies(kCopies);
    std::latch ready(kCopies);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCopies; ++i) {
        threads.emplace_back([&, i] {
            GameClient c(ports[static_cast<size_t>(i) % ports.size()]);
            c.Token = owner.Token;
            c.PlayerId = owner.PlayerId;
            // Each connection is open before any copy goes out.
            c.Get(std::string(Api::Time));
            ready.arrive_and_wait();
            if (copy == Copy::SameKey) {
                c.IdempotencyKey = key;
                replies[static_cast<size_t>(i)] = c.Post(path, record);  // each retry signed anew
            } else {
                replies[static_cast<size_t>(i)] = c.PostRaw(path, body, sig, c.Token);
            }
        });
    }
    for (auto& t : threads) t.join();

    const Json& kept = replies.front().Body;
    ASSERT_EQ(replies.front().Code(), 0) << change.name << ": " << kept.dump();
    int same = 0;
    const Reply* other = nullptr;
    for (const Reply& r : replies) {
        if (r.Body == kept) {
            ++same;
        } else if (!other) {
            other = &r;
        }
    }
    EXPECT_EQ(same, kCopies) << change.name << ": a copy was answered " << (other ? other->Body.dump() : "")
                             << "\nthe first " << kept.dump();
    // The bag as it stands now is the bag of one change.
    GameClient check(ports.back());
    const Reply after = check.Login(account);
    ASSERT_EQ(after.Code(), 0);
    EXPECT_EQ(BagOf(after.Body), BagOf(kept)) << change.name;
}

class ServerOnceTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        _db = std::make_unique<TestDatabase>(kPostgres);
        if (!_db->SkipReason().empty()) GTEST_SKIP() << _db->SkipReason();
        for (int i = 0; i < GetParam(); ++i) {
            _servers.push_back(std::make_unique<ServerProcess>());
            ASSERT_TRUE(_servers.back()->Start(_db->Database(), FixtureContentDir(),
                                               {"--cd-keys", WriteCdKeys(_dir)}))
                << _servers.back()->Error;
            _ports.push_back(_servers.back()->Port());
        }
    }

    TempDir _dir;
    std::unique_ptr<TestDatabase> _db;
    std::vector<std::unique_ptr<ServerProcess>> _servers;
    std::vector<int> _ports;
};

TEST_P(ServerOnceTest, CopiesUnderOneIdempotencyKeyApplyOnce) {
    for (const Change& change : Changes()) ExpectAppliedOnce(_ports, change, Copy::SameKey);
}

TEST_P(ServerOnceTest, CopiesOfOneSignedBodyApplyOnce) {
    for (const Change& change : Changes()) ExpectAppliedOnce(_ports, change, Copy::ExactReplay);
}

// Should two copies ever get past the hold, the second one's answer cannot be kept: its insert
// fails, there or (where writes go with the commit) at the commit, and its transaction is
// rolled back. An expired answer is replaced.
TEST(StorageOnceTest, ALiveKeptAnswerIsNeverReplaced) {
    TestDatabase db(kPostgres);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    std::string error;
    auto storage = Storage::Open(db.Database(), 1, error);
    ASSERT_TRUE(storage) << error;
    constexpr int64_t kNow = 1800000000, kKeep = 60;
    auto insert = [&](const std::string& answer, int64_t now) {
        bool inserted = false;
        const bool ran = storage->Run(true, [&](StorageTx& tx) {
            inserted = tx.InsertApplied(7, "k:copy", answer, now, now + kKeep);
            return inserted;
        });
        return ran && inserted;
    };
    auto kept = [&](int64_t now) {
        std::optional<std::string> answer;
        EXPECT_TRUE(storage->Run(false, [&](StorageTx& tx) {
            answer = tx.FindApplied(7, {"k:other", "k:copy"}, now);
            return true;
        }));
        return answer.value_or("none");
    };
    ASSERT_TRUE(insert("first", kNow));
    EXPECT_FALSE(insert("second", kNow + 1));
    EXPECT_EQ(kept(kNow + 1), "first");
    EXPECT_TRUE(insert("later", kNow + kKeep));
    EXPECT_EQ(kept(kNow + kKeep), "later");
}

// A writing request reads its player ahead of the token's look-up, in the same round trip: the
// row is held only when the token is that player's, so a request naming another's id holds
// nothing of that player.
TEST(StorageOnceTest, AReadAheadHoldsThePlayerOnlyForItsOwnToken) {
    if (!kPostgres) GTEST_SKIP() << "SQLite holds no rows: its writes run one at a time";
    TestDatabase db(kPostgres);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    std::string error;
    auto storage = Storage::Open(db.Database(), 1, error);
    ASSERT_TRUE(storage) << error;
    constexpr int64_t kNow = 1800000000;
    int64_t owner = 0, other = 0;
    ASSERT_TRUE(storage->Run(true, [&](StorageTx& tx) {
        PlayerRow row;
        row.AccountId = "owner", row.Name = "Owner", row.State = "{}";
        owner = tx.InsertPlayer(row).value_or(0);
        row.AccountId = "other", row.Name = "Other";
        other = tx.InsertPlayer(row).value_or(0);
        return tx.InsertToken("owner-token", owner, kNow + 3600) &&
               tx.InsertToken("other-token", other, kNow + 3600);
    }));
    // Whether another connection finds the owner's row held.
    PGconn* probe = PQconnectdb(db.Database().c_str());
    ASSERT_EQ(PQstatus(probe), CONNECTION_OK) << PQerrorMessage(probe);
    auto held = [&] {
        const std::string id = std::to_string(owner);
        const char* values[] = {id.c_str()};
        PGresult* r = PQexecParams(probe, "SELECT 1 FROM players WHERE player_id = $1 FOR UPDATE NOWAIT", 1,
                                   nullptr, values, nullptr, nullptr, 0);
        const bool locked = PQresultStatus(r) != PGRES_TUPLES_OK;
        PQclear(r);
        return locked;
    };
    const struct {
        const char* Token;
        bool Held;
    } cases[] = {{"owner-token", true}, {"other-token", false}, {"no-such-token", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Token);
        auto tx = storage->Begin(true);
        ASSERT_TRUE(tx);
        tx->ReadAhead(c.Token, owner, {"k:ahead"}, kNow);
        tx->LookupToken(c.Token, kNow);
        EXPECT_EQ(held(), c.Held);
        // What was read ahead is the row itself.
        auto row = tx->LoadPlayer(owner);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Name, "Owner");
        EXPECT_FALSE(tx->FindApplied(owner, {"k:ahead"}, kNow));
        EXPECT_FALSE(tx->Failed());
    }
    EXPECT_FALSE(held());
    PQfinish(probe);
}

// One server; and, where a database can be shared, two servers on one database.
#ifdef MT_TEST_POSTGRES
#define MT_SERVER_COUNTS ::testing::Values(1, 2)
#else
#define MT_SERVER_COUNTS ::testing::Values(1)
#endif
INSTANTIATE_TEST_SUITE_P(Servers, ServerOnceTest, MT_SERVER_COUNTS,
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 1 ? std::string("OneServer") : std::string("TwoServers");
                         });

}  // namespace
}  // namespace server::test
