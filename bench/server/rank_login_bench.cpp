// The ranking read with few and very many ranked players, and a login of an account that has
// logged in a thousand times before next to a fresh one: the rules on a real SQLite file,
// without the HTTP layer, so the figures show what the storage and the index cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "server/game_rules.h"
#include "server/game_tables.h"
#include "server/storage.h"

namespace {

using server::GameRules;
using server::StorageTx;

struct Fixture {
    std::string Dir;
    server::GameTables Tables;
    std::unique_ptr<server::Storage> Storage;
    std::unique_ptr<GameRules> Rules;

    explicit Fixture(const std::string& tag) {
        Dir = (std::filesystem::temp_directory_path() / ("mt_rank_bench_" + tag)).string();
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        std::string error;
        if (!Tables.Load(std::string(MT_BENCH_SOURCE_DIR) + "/tests/server/fixture", error)) std::abort();
        Storage = server::Storage::Open(Dir + "/bench.sqlite", 1, error);
        if (!Storage) std::abort();
        Rules = std::make_unique<GameRules>(Tables, server::RuleOptions{});
    }
    ~Fixture() {
        Storage.reset();
        std::filesystem::remove_all(Dir);
    }

    // n players with total scores, written straight into the file (a login each would take long).
    void Seed(int n) {
        sqlite3* db = nullptr;
        sqlite3_open((Dir + "/bench.sqlite").c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* p = nullptr;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO players (player_id, account_id, account_type, name, avatar, created_at,"
            " last_login, state) VALUES (?, ?, 0, 'P', '', 0, 0, '{}')",
            -1, &p, nullptr);
        sqlite3_prepare_v2(
            db, "INSERT INTO scores (board, period, player_id, score, updated_at) VALUES (1, 0, ?, ?, 0)", -1,
            &s, nullptr);
        std::mt19937 rng(7);
        for (int i = 1; i <= n; ++i) {
            const std::string account = "bench-" + std::to_string(i);
            sqlite3_bind_int(p, 1, i);
            sqlite3_bind_text(p, 2, account.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(p);
            sqlite3_reset(p);
            sqlite3_bind_int(s, 1, i);
            sqlite3_bind_int(s, 2, static_cast<int>(rng() % 1000000));
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(p);
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::string Rank(int64_t playerId) {
        std::string text;
        const int64_t now = std::time(nullptr);
        Storage->Run(false, [&](StorageTx& tx) {
            text = Rules->Rank(tx, playerId, server::Board::Total, now).Text();
            return true;
        });
        return text;
    }

    std::string Login(const std::string& account) {
        const engine::json::Json body = {{"account_id", account}, {"account_type", 0}};
        std::string text;
        const int64_t now = std::time(nullptr);
        Storage->Run(true, [&](StorageTx& tx) {
            auto a = Rules->Login(tx, body, now);
            text = a.Text();
            return a.Code == 0;
        });
        return text;
    }
};

void BM_RankRead(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    Fixture f("rank" + std::to_string(players));
    f.Seed(players);
    f.Rank(1);  // the index is loaded at the first read
    std::mt19937 rng(11);
    for (auto _ : state) benchmark::DoNotOptimize(f.Rank(1 + static_cast<int64_t>(rng() % players)));
    state.SetItemsProcessed(state.iterations());
}
// Per second over the wall time: a login waits for the writer thread, which the calling
// thread's CPU time would not count.
BENCHMARK(BM_RankRead)->Arg(64)->Arg(10000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Logins of one account: a fresh account (no earlier logins) against one logged in 1 000 times.
void BM_Login(benchmark::State& state) {
    const int before = static_cast<int>(state.range(0));
    Fixture f("login" + std::to_string(before));
    for (int i = 0; i < before; ++i) f.Login("often");
    int fresh = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(before == 0 ? f.Login("fresh-" + std::to_string(++fresh))
                                             : f.Login("often"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Login)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
