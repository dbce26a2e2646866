#include "raw_sqlite_level_end.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "server/game_rules.h"
#include "server/game_tables.h"
#include "server/sqlite_conn.h"
#include "server/storage.h"
#include "server/storage_sql.h"
#include "server/token_util.h"

namespace bench {

namespace Sql = server::StorageSql;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPlayers = 64;
// About what a level end's answer takes as text.
constexpr size_t kAnswerBytes = 420;

struct Player {
    int64_t Id = 0;
    std::string TokenHash;
    std::string State;
};

// Players logged in through the server's own rules, so their rows and tokens are real.
std::vector<Player> MakePlayers(const std::string& contentDir, const std::string& path) {
    std::vector<Player> players;
    server::GameTables tables;
    std::string error;
    if (!tables.Load(contentDir, error)) return players;
    auto storage = server::Storage::Open(path, 1, error);
    if (!storage) return players;
    server::GameRules rules(tables, server::RuleOptions{});
    const int64_t now = std::time(nullptr);
    for (int k = 0; k < kPlayers; ++k) {
        storage->Run(true, [&](server::StorageTx& tx) {
            const engine::json::Json body = {{"account_id", "raw-" + std::to_string(k)}, {"account_type", 0}};
            auto answer = rules.Login(tx, body, now);
            auto parsed = engine::json::Parse(answer.Text());
            if (!parsed || (*parsed)["code"] != 0) return false;
            Player p;
            p.Id = (*parsed)["data"]["player_id"].get<int64_t>();
            p.TokenHash = server::TokenUtil::HashToken((*parsed)["data"]["login_token"].get<std::string>());
            if (auto row = tx.LoadPlayer(p.Id)) p.State = row->State;
            players.push_back(std::move(p));
            return true;
        });
    }
    return players;
}

class Runner {
public:
    explicit Runner(server::SqliteConn& c) : _c(c) {}

    bool Step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    sqlite3_stmt* Stmt(const char* sql) { return _c.Prepare(sql); }
    static void Text(sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }

    bool LevelEnd(const Player& p, uint64_t n, int64_t now, const std::string& answer) {
        const std::string key = "k:raw-" + std::to_string(n);
        const std::string sig = "s:" + server::TokenUtil::HashToken(key).substr(0, 32);
        bool ok = _c.Control("SAVEPOINT request");
        sqlite3_stmt* s = Stmt(Sql::LookupToken);
        Text(s, 1, p.TokenHash);
        sqlite3_bind_int64(s, 2, now);
        ok = ok && Step(s);
        // Both keys and their older forms, in one statement.
        s = Stmt(Sql::FindApplied);
        sqlite3_bind_int64(s, 1, p.Id);
        Text(s, 2, key);
        Text(s, 3, sig);
        Text(s, 4, key);
        Text(s, 5, sig);
        sqlite3_bind_int64(s, 6, now);
        ok = ok && Step(s);
        s = Stmt(Sql::LoadPlayer);
        sqlite3_bind_int64(s, 1, p.Id);
        ok = ok && Step(s);
        s = Stmt(Sql::SavePlayer);
        Text(s, 1, "Raw");
        Text(s, 2, "");
        Text(s, 3, "d");
        sqlite3_bind_int64(s, 4, now);
        Text(s, 5, p.State);
        sqlite3_bind_int64(s, 6, p.Id);
        ok = ok && Step(s);
        const int64_t periods[3] = {0, now / (7 * 86400), now / 86400};
        for (int board = 1; board <= 3; ++board) {
            s = Stmt(board == 1 ? Sql::SetScore : Sql::AddScore);
            sqlite3_bind_int(s, 1, board);
            sqlite3_bind_int64(s, 2, periods[board - 1]);
            sqlite3_bind_int64(s, 3, p.Id);
            sqlite3_bind_int64(s, 4, static_cast<int64_t>(n));
            sqlite3_bind_int64(s, 5, now);
            ok = ok && Step(s);
        }
        for (const std::string* k : {&key, &sig}) {
            s = Stmt(Sql::InsertApplied);
            sqlite3_bind_int64(s, 1, p.Id);
            Text(s, 2, *k);
            Text(s, 3, answer);
            sqlite3_bind_int64(s, 4, now + 86400);
            sqlite3_bind_int64(s, 5, now);
            ok = ok && Step(s);
        }
        return _c.Control("RELEASE request") && ok;
    }

private:
    server::SqliteConn& _c;
};

}  // namespace

RawSqliteResult RunRawSqliteLevelEnds(const std::string& contentDir, const std::string& dir, int perCommit,
                                      double seconds) {
    RawSqliteResult out;
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/raw.sqlite";
    const auto players = MakePlayers(contentDir, path);
    if (players.size() != kPlayers) return out;
    std::string error;
    auto conn = server::SqliteConn::Open(path, error);
    if (!conn) return out;
    Runner run(*conn);
    const std::string answer(kAnswerBytes, 'a');
    const int64_t now = std::time(nullptr);
    uint64_t n = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (!conn->Control("BEGIN IMMEDIATE")) return out;
        for (int i = 0; i < perCommit; ++i, ++n) {
            if (!run.LevelEnd(players[n % players.size()], n, now, answer)) return out;
        }
        if (!conn->Control("COMMIT")) return out;
        out.Commits += 1;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    out.PerSecond = static_cast<double>(n) / elapsed;
    return out;
}

}  // namespace bench
