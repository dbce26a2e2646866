// Applied once: the answers of state changes kept under their request keys.
#include <cctype>
#include <string_view>

#include "protocol/net_code.h"
#include "server/game_rules.h"

namespace server {

namespace {
// The body's own copy of the key, which the client signs with the body.
constexpr const char* kRequestId = "request_id";
// Marks a kept answer that is only the key of the one holding it. An answer is a JSON object,
// which never starts so.
constexpr std::string_view kReferencePrefix = "=";

std::vector<std::string> LookFor(const std::vector<GameRules::RequestKey>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(k.Key);
    return out;
}
}  // namespace

bool GameRules::RequestKeys(std::string_view route, const std::string& idempotencyKey, const Json& body,
                            const std::string& signature, int64_t freshnessSeconds,
                            std::vector<RequestKey>& keys, std::string& why) {
    keys.clear();
    if (idempotencyKey.size() > S_MaxIdempotencyKey) {
        why = "Idempotency-Key too long";
        return false;
    }
    for (char c : idempotencyKey) {
        if (!std::isgraph(static_cast<unsigned char>(c))) {
            why = "Idempotency-Key not of visible characters";
            return false;
        }
    }
    auto id = body.find(kRequestId);
    if (!idempotencyKey.empty() && id != body.end() && !(id->is_string() && *id == idempotencyKey)) {
        why = "Idempotency-Key is not the body's request_id";
        return false;
    }
    // A key names one change on one route: the same key on another route is another change.
    // Answers kept before keys named their route are still found under their old form, for as
    // long as they are kept.
    const std::string onRoute = std::string(route) + " ";
    auto add = [&](const std::string& key, int64_t keepSeconds) {
        keys.push_back({key.substr(0, 2) + onRoute + key.substr(2), keepSeconds, true});
        keys.push_back({key, keepSeconds, false});
    };
    if (!idempotencyKey.empty()) add("k:" + idempotencyKey, S_IdempotencySeconds);
    // A signed body carries its own time: a replay of it is refused as stale once the window
    // on either side of it has passed, so it needs remembering no longer.
    std::string sig = signature;
    for (char& c : sig) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    add("s:" + sig, 2 * freshnessSeconds + 1);
    return true;
}

RuleAnswer GameRules::Once(StorageTx& tx, int64_t playerId, const std::vector<RequestKey>& keys, int64_t now,
                           const std::function<RuleAnswer()>& rule) const {
    // Copies of one change may arrive at once, also at two servers: the kept answer is looked
    // for only while the player is held, so a second copy waits for the first and finds its
    // answer instead of applying the change again.
    if (!tx.LockPlayer(playerId)) return StorageFailure();
    if (auto stored = tx.FindApplied(playerId, LookFor(keys), now)) {
        // A key kept as a reference names the key that holds the answer, which is kept at
        // least as long; should it be gone all the same, nothing is applied again.
        if (stored->rfind(kReferencePrefix, 0) == 0) {
            stored = tx.FindApplied(playerId, {stored->substr(kReferencePrefix.size())}, now);
            if (!stored || tx.Failed()) return StorageFailure();
        }
        RuleAnswer repeat;
        repeat.Body = std::move(*stored);
        return repeat;
    }
    if (tx.Failed()) return StorageFailure();
    RuleAnswer answer = rule();
    // A refusal changed nothing: sent again, the request is judged again.
    if (answer.Code != protocol::NetCode::Ok) return answer;
    answer.Body = answer.Text();
    answer.Write = nullptr;
    // An answer kept under a key meanwhile (the hold failed somehow) rolls this copy back; its
    // client sends again and gets the kept answer.
    // The answer is kept once, under the kept key kept longest; the others refer to it.
    auto holder = keys.end();
    for (auto k = keys.begin(); k != keys.end(); ++k) {
        if (k->Kept && (holder == keys.end() || k->KeepSeconds > holder->KeepSeconds)) holder = k;
    }
    for (auto k = keys.begin(); k != keys.end(); ++k) {
        if (!k->Kept) continue;
        const std::string kept = k == holder ? answer.Body : std::string(kReferencePrefix) + holder->Key;
        if (!tx.InsertApplied(playerId, k->Key, kept, now, now + k->KeepSeconds)) return StorageFailure();
    }
    return answer;
}

void GameRules::ReadAhead(StorageTx& tx, const std::string& tokenHash, int64_t playerId,
                          const std::vector<RequestKey>& keys, int64_t now) {
    tx.ReadAhead(tokenHash, playerId, LookFor(keys), now);
}

bool GameRules::Sweep(Storage& storage, int64_t now) {
    return storage.Run(true, [now](StorageTx& tx) { return tx.SweepExpired(now); });
}

}  // namespace server
