#pragma once
// Storage behind one interface, with an SQLite and a PostgreSQL backend. Each request runs in
// one transaction: a step that fails marks the transaction failed, Commit then rolls back and
// answers false, and the destructor rolls back whatever was not committed. A backend may send
// a write whose result nothing reads with a later statement or the commit: the write answers
// true, and should it fail, that later step fails and Commit answers false.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct PlayerRow {
    int64_t PlayerId = 0;
    std::string AccountId;
    int AccountType = 0;
    std::string Name;
    std::string Avatar;
    std::string DeviceId;
    int64_t CreatedAt = 0;
    int64_t LastLogin = 0;
    std::string State;  // PlayerState as JSON
};

// One player's score in one ranking and period.
struct ScoreRow {
    int Board = 0;
    int64_t Period = 0;
    int64_t PlayerId = 0;
    int64_t Score = 0;
    std::string Name;
    std::string Avatar;
};

enum class Board : int { Total = 1, Weekly = 2, Daily = 3 };

// What a database several servers write tells of its score changes since a reader's last look,
// in commit order (see StorageTx::ScoreChanges).
struct ScoreFeed {
    struct Change {
        ScoreRow Row;
        double AgeSeconds = 0;  // since the change was written, on the database's clock
    };
    // Count and checksums of one ranking's rows, for comparing an index with the database.
    struct RankingTotals {
        int Board = 0;
        int64_t Period = 0;
        int64_t Rows = 0;
        uint64_t ScoreSum = 0;     // modulo kChecksumModulus
        uint64_t WeightedSum = 0;  // of player id times score, modulo kChecksumModulus
    };
    static constexpr uint64_t kChecksumModulus = uint64_t{1} << 62;
    // Where every row is read from.
    static constexpr int64_t kStart = INT64_MIN;

    std::vector<Change> Changes;
    int64_t Next = kStart;              // the position to read from the next time
    std::vector<RankingTotals> Totals;  // when asked for: every current ranking, from the same moment
};

class WriterStats;

class StorageTx {
public:
    virtual ~StorageTx() = default;

    virtual std::optional<int64_t> FindAccount(const std::string& accountId, int accountType) = 0;
    // Inserts unless the account exists already (a concurrent first login): the new player's id,
    // nullopt when nothing was inserted (then Failed() tells whether the storage failed).
    virtual std::optional<int64_t> InsertPlayer(const PlayerRow& row) = 0;
    // In a writing transaction the row stays locked until the end, so that two requests of
    // one player never interleave their read and write.
    virtual std::optional<PlayerRow> LoadPlayer(int64_t playerId) = 0;
    // Holds the player's row until the end of a writing transaction without reading it; true
    // also when there is no such player. A backend whose writes run one at a time holds nothing.
    virtual bool LockPlayer(int64_t playerId) = 0;
    // A writing request's first reads, told before the token is looked up: the player's row,
    // held only when the token is that player's, and the answers kept under the keys. A backend
    // that pays a round trip a statement sends them with the token's look-up; LockPlayer,
    // LoadPlayer and FindApplied then answer from them.
    virtual void ReadAhead(const std::string& tokenHash, int64_t playerId,
                           const std::vector<std::string>& keys, int64_t now) {
        (void)tokenHash, (void)playerId, (void)keys, (void)now;
    }
    // Writes name, avatar, device id, last login and state.
    virtual bool SavePlayer(const PlayerRow& row) = 0;

    virtual bool InsertToken(const std::string& tokenHash, int64_t playerId, int64_t expiresAt) = 0;
    virtual std::optional<int64_t> LookupToken(const std::string& tokenHash, int64_t now) = 0;
    // The same with the token's expiry, for keeping it in memory; 0 where the backend does not
    // tell it.
    struct TokenGrant {
        int64_t PlayerId = 0;
        int64_t ExpiresAt = 0;
    };
    virtual std::optional<TokenGrant> LookupTokenGrant(const std::string& tokenHash, int64_t now) {
        auto playerId = LookupToken(tokenHash, now);
        if (!playerId) return std::nullopt;
        return TokenGrant{*playerId, 0};
    }
    // Deletes the player's tokens but exactly the `keep` newest, the one just issued among them.
    virtual bool KeepNewestTokens(int64_t playerId, const std::string& issuedHash, int keep) = 0;
    // Deletes every expired token and every applied request past its keeping time.
    virtual bool SweepExpired(int64_t now) = 0;

    // The stored answer of a request already applied under one of these keys (at most
    // S_FindKeys, looked for in one statement), unless it has expired; of several, the one of
    // the key listed first.
    virtual std::optional<std::string> FindApplied(int64_t playerId, const std::vector<std::string>& keys,
                                                   int64_t now) = 0;
    static constexpr size_t S_FindKeys = 4;
    // Keeps an answer under a key, over an expired one. False when a live answer is kept under
    // the key already (a second copy of the change: its transaction must be rolled back) or the
    // storage failed.
    virtual bool InsertApplied(int64_t playerId, const std::string& key, const std::string& answer,
                               int64_t now, int64_t expiresAt) = 0;

    // A write that changes nothing: false when the database cannot be written (a full disk, a
    // read-only file or role).
    virtual bool ProbeWrite() = 0;

    // A score row changes with the time of its change, which ScoresSince reads by (on a
    // database of one server; several servers read ScoreChanges).
    virtual bool AddScore(Board board, int64_t period, int64_t playerId, int64_t delta, int64_t now) = 0;
    virtual bool SetScore(Board board, int64_t period, int64_t playerId, int64_t score, int64_t now) = 0;
    // The scores of the total ranking, the week `weekKey` and the day `day` that changed at or
    // after `since`.
    virtual std::vector<ScoreRow> ScoresSince(int64_t since, int64_t weekKey, int64_t day) = 0;

    // On a database other servers change too: the scores of the total ranking, the week
    // `weekKey` and the day `day` whose change may not have been visible at position `from`
    // (ScoreFeed::kStart: all of them; with `wholePeriods` every score of that week and day),
    // and the position for the next read. A commit is never skipped, however late it comes or
    // whatever the servers' clocks say; a change may come twice. With `totals` also the totals
    // of those rankings, from the same snapshot. False on a failure, or where the backend has
    // no such feed.
    virtual bool ScoreChanges(int64_t from, bool wholePeriods, int64_t weekKey, int64_t day, bool totals,
                              ScoreFeed& out) {
        (void)from, (void)wholePeriods, (void)weekKey, (void)day, (void)totals, (void)out;
        return false;
    }

    virtual bool Commit() = 0;
    bool Failed() const { return _failed; }
    // Whether other server processes may change the same database.
    virtual bool SharedByServers() const { return false; }

protected:
    // FindApplied's parameters: the keys, the first repeated into the places left over.
    static std::vector<std::string> FindKeys(const std::vector<std::string>& keys);
    // Of the (key, answer) rows found, the answer of the key listed first.
    static std::optional<std::string> FirstFound(const std::vector<std::string>& keys,
                                                 std::vector<std::pair<std::string, std::string>>& found);

    bool _failed = false;
};

class Storage {
public:
    virtual ~Storage() = default;
    // Opens an SQLite file or a PostgreSQL database and applies the pending migrations.
    static std::unique_ptr<Storage> Open(const std::string& database, int connections, std::string& error);
    // nullptr when no transaction could be started (the database is unreachable).
    virtual std::unique_ptr<StorageTx> Begin(bool write) = 0;
    virtual std::string Kind() const = 0;

    // Runs one request's work atomically. The job answers true to keep its changes, false to
    // drop them. Run answers false when the storage failed (nothing of the job is kept);
    // when it answers true, kept changes are committed and survive a crash of the process.
    // The job must not call Commit itself.
    virtual bool Run(bool write, const std::function<bool(StorageTx&)>& job);

    // Whether RunWriteThen queues a write without waiting for it.
    virtual bool WritesWithoutWaiting() const { return false; }
    // Queues a write as Run(true, job) runs it, without waiting: `done` is told what Run would
    // have answered, on the thread that ran the job, once the job's changes are committed (or
    // dropped). False, and `done` never called, when the write cannot be queued.
    virtual bool RunWriteThen(std::function<bool(StorageTx&)> job, std::function<void(bool ok)> done);

    // Whether this server is the only one that changes the database's tokens (so it may keep
    // them in memory): not where several servers share the database.
    virtual bool TokensChangeOnlyHere() const { return false; }

    // The queue of a storage that funnels writes through one writer; nullptr for the others.
    virtual const WriterStats* Writer() const { return nullptr; }
};

}  // namespace server
