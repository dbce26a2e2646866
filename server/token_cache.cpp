#include "server/token_cache.h"

namespace server {

std::optional<int64_t> TokenCache::Find(const std::string& tokenHash, int64_t now) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _tokens.find(tokenHash);
    // The database's own test: a token is valid strictly before its expiry.
    if (it == _tokens.end() || it->second.ExpiresAt <= now) return std::nullopt;
    return it->second.PlayerId;
}

size_t TokenCache::SlotOf(int64_t playerId) {
    // Player ids are handed out one after another, so neighbours land in different slots.
    return static_cast<size_t>(static_cast<uint64_t>(playerId) % kCutSlots);
}

uint64_t TokenCache::Generation() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _cuts;
}

void TokenCache::Remember(const std::string& tokenHash, int64_t playerId, int64_t expiresAt,
                          uint64_t generation) {
    std::lock_guard<std::mutex> lock(_mutex);
    // A cut counted after `generation` was taken may have come after the database was read.
    if (_lastCutOf[SlotOf(playerId)] > generation || _tokens.count(tokenHash)) return;
    while (_tokens.size() >= kMaxTokens && !_order.empty()) {
        Drop(_order.front());
        _order.pop_front();
    }
    _tokens.emplace(tokenHash, Entry{playerId, expiresAt});
    _byPlayer.emplace(playerId, tokenHash);
    _order.push_back(tokenHash);
    // Dropped tokens leave their names behind in the order; they are cleared once they outnumber
    // the kept ones, so the order stays bounded too.
    if (_order.size() > 2 * kMaxTokens) {
        std::deque<std::string> kept;
        for (auto& hash : _order) {
            if (_tokens.count(hash)) kept.push_back(std::move(hash));
        }
        _order = std::move(kept);
    }
}

void TokenCache::Forget(int64_t playerId) {
    std::lock_guard<std::mutex> lock(_mutex);
    _lastCutOf[SlotOf(playerId)] = ++_cuts;
    auto [begin, end] = _byPlayer.equal_range(playerId);
    for (auto it = begin; it != end; ++it) _tokens.erase(it->second);
    _byPlayer.erase(begin, end);
}

void TokenCache::Drop(const std::string& tokenHash) {
    auto it = _tokens.find(tokenHash);
    if (it == _tokens.end()) return;
    auto [begin, end] = _byPlayer.equal_range(it->second.PlayerId);
    for (auto p = begin; p != end; ++p) {
        if (p->second == tokenHash) {
            _byPlayer.erase(p);
            break;
        }
    }
    _tokens.erase(it);
}

}  // namespace server
