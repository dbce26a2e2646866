#pragma once
// The game's rules on the server: one method per endpoint, each run inside the request's
// transaction after every check of the envelope has passed. A method answers the text to send;
// with a code other than 0 it has changed nothing and the transaction is rolled back.
// Implemented in one file per endpoint family (game_rules_*.cpp).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json_record.h"
#include "server/cd_key_table.h"
#include "server/game_tables.h"
#include "server/player_state.h"
#include "server/player_state_start.h"
#include "server/rank_answer_text.h"
#include "server/rank_index.h"
#include "server/rule_answer.h"
#include "server/storage.h"

namespace server {

class PlayerRecord;
struct LevelReport;

struct RuleOptions {
    int64_t TokenTtlSeconds = 7 * 24 * 3600;
    int RankSize = 50;
    CdKeyTable CdKeys;
    RankIndex::StalenessSink RankStaleness;
    // A login may have dropped some of the player's older tokens: told as it drops them and
    // again once it is committed.
    std::function<void(int64_t playerId)> TokensCut;
};

class GameRules {
public:
    using Json = engine::json::Json;

    GameRules(const GameTables& tables, RuleOptions options)
        : _tables(tables),
          _options(std::move(options)),
          _ranks(_options.RankStaleness),
          _start(NewPlayerState()) {}

    RuleAnswer Login(StorageTx& tx, const Json& body, int64_t now) const;
    RuleAnswer Complete(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer Consume(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer UpgradeColor(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer BoxList(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer BoxClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer SignInList(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer SignIn(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer TaskList(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer TaskClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer AchievementClaim(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;
    RuleAnswer Rank(StorageTx& tx, int64_t playerId, Board board, int64_t now) const;
    // The same answer from memory alone, without waiting on anything; false when only Rank can
    // give it (the index is to be loaded or brought up to date first).
    bool RankFromMemory(int64_t playerId, Board board, int64_t now, RuleAnswer& out) const;
    RuleAnswer RedeemCdKey(StorageTx& tx, int64_t playerId, const Json& body, int64_t now) const;

    // What makes two state-changing requests one: the client's Idempotency-Key (kept a day) and
    // the body's signature (an exact replay is possible only within the freshness window).
    struct RequestKey {
        std::string Key;
        int64_t KeepSeconds = 0;
        bool Kept = true;  // false: only looked for (an older form of a key)
    };
    // The keys of a state-changing request on a route; false, and why, when the
    // Idempotency-Key is unusable: too long, not printable, or not the body's "request_id".
    static bool RequestKeys(std::string_view route, const std::string& idempotencyKey, const Json& body,
                            const std::string& signature, int64_t freshnessSeconds,
                            std::vector<RequestKey>& keys, std::string& why);
    // Runs a state-changing rule once per request key: a request already applied under one of
    // its keys is answered with the stored answer and changes nothing. A success's answer is
    // kept under every key, in the same transaction as the change.
    RuleAnswer Once(StorageTx& tx, int64_t playerId, const std::vector<RequestKey>& keys, int64_t now,
                    const std::function<RuleAnswer()>& rule) const;
    // Tells the transaction what Once will read for the player the request names, before the
    // token is looked up (see StorageTx::ReadAhead).
    static void ReadAhead(StorageTx& tx, const std::string& tokenHash, int64_t playerId,
                          const std::vector<RequestKey>& keys, int64_t now);
    // Deletes expired tokens and applied requests past their keeping time.
    static bool Sweep(Storage& storage, int64_t now);

    // Live tokens a player keeps; a login beyond them ends the oldest.
    static constexpr int S_LiveTokensPerPlayer = 5;
    // How long the answer of a request sent with an Idempotency-Key is kept, and its longest key.
    static constexpr int64_t S_IdempotencySeconds = 24 * 3600;
    static constexpr size_t S_MaxIdempotencyKey = 128;

    // The state of a new player: starting bag, colour levels 1, the first level to play.
    PlayerState NewPlayerState() const;
    static RuleAnswer Refuse(int code, std::string message) {
        return server::Refuse(code, std::move(message));
    }

private:
    // The level end: a checked report applied to the player's document.
    RuleAnswer ApplyResult(StorageTx& tx, PlayerRecord& player, const LevelReport& report, int64_t now) const;

    const GameTables& _tables;
    RuleOptions _options;
    mutable RankIndex _ranks;
    mutable RankAnswerText _rankTexts;
    PlayerStateStart _start;
};

}  // namespace server
