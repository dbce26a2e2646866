#include "raw_sqlite_level_end.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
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
// A login token's lifetime, the server's default.
constexpr int64_t kTokenSeconds = 604800;
// The tokens' digests, the same in every run.
constexpr uint64_t kTokenSeed = 11;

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

    // A fresh login's: the account looked up and not found, the player inserted with the
    // document a new player starts with, its token inserted.
    bool FreshLogin(uint64_t n, int64_t now, const std::string& state, const std::string& tokenHash) {
        const std::string account = "raw-fresh-" + std::to_string(n % kPlayers) + "-" + std::to_string(n);
        bool ok = _c.Control("SAVEPOINT request");
        sqlite3_stmt* s = Stmt(Sql::FindAccount);
        Text(s, 1, account);
        sqlite3_bind_int(s, 2, 0);
        ok = ok && Step(s);
        s = Stmt(Sql::InsertPlayer);
        Text(s, 1, account);
        sqlite3_bind_int(s, 2, 0);
        Text(s, 3, "Bench");
        Text(s, 4, "");
        Text(s, 5, "d");
        sqlite3_bind_int64(s, 6, now);
        sqlite3_bind_int64(s, 7, now);
        Text(s, 8, state);
        ok = ok && Step(s);
        s = Stmt(Sql::InsertToken);
        Text(s, 1, tokenHash);
        sqlite3_bind_int64(s, 2, sqlite3_last_insert_rowid(_c.Db));
        sqlite3_bind_int64(s, 3, now + kTokenSeconds);
        ok = ok && Step(s);
        return _c.Control("RELEASE request") && ok;
    }

private:
    server::SqliteConn& _c;
};

// Runs `request(runner, n)` for n = 0, 1, ... in groups of perCommit a transaction for about
// `seconds`, on a database of players made first.
template <class Request>
RawSqliteResult RunGroups(const std::string& contentDir, const std::string& dir, int perCommit,
                          double seconds, const Request& request) {
    RawSqliteResult out;
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/raw.sqlite";
    const auto players = MakePlayers(contentDir, path);
    if (players.size() != kPlayers) return out;
    std::string error;
    auto conn = server::SqliteConn::Open(path, error);
    if (!conn) return out;
    Runner run(*conn);
    uint64_t n = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (!conn->Control("BEGIN IMMEDIATE")) return out;
        for (int i = 0; i < perCommit; ++i, ++n) {
            if (!request(run, players, n)) return out;
        }
        if (!conn->Control("COMMIT")) return out;
        out.Commits += 1;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    out.PerSecond = static_cast<double>(n) / elapsed;
    return out;
}

}  // namespace

RawSqliteResult RunRawSqliteLevelEnds(const std::string& contentDir, const std::string& dir, int perCommit,
                                      double seconds) {
    const std::string answer(kAnswerBytes, 'a');
    const int64_t now = std::time(nullptr);
    return RunGroups(contentDir, dir, perCommit, seconds,
                     [&](Runner& run, const std::vector<Player>& players, uint64_t n) {
                         return run.LevelEnd(players[n % players.size()], n, now, answer);
                     });
}

RawSqliteResult RunRawSqliteFreshLogins(const std::string& contentDir, const std::string& dir, int perCommit,
                                        double seconds) {
    const int64_t now = std::time(nullptr);
    std::mt19937_64 random(kTokenSeed);
    return RunGroups(contentDir, dir, perCommit, seconds,
                     [&](Runner& run, const std::vector<Player>& players, uint64_t n) {
                         // A token's digest: 64 hex digits at a random place of the tokens' index.
                         static constexpr char kHex[] = "0123456789abcdef";
                         std::string hash(64, '0');
                         for (size_t i = 0; i < hash.size(); i += 16) {
                             uint64_t bits = random();
                             for (size_t j = 0; j < 16; ++j, bits >>= 4) hash[i + j] = kHex[bits & 15];
                         }
                         // The players made first are new players: their document is the one
                         // every new player starts with.
                         return run.FreshLogin(n, now, players[0].State, hash);
                     });
}

}  // namespace bench
