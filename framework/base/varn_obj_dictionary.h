#pragma once
// A hash map that enumerates in insertion order while nothing was removed; a removed slot
// is reused by the next insertion, as the lookup tables of the event bus and the caches
// expect. A missing key reads as the default value with an error line instead of failing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/base/lum_log.h"

namespace fw {

// Ordinal comparison ignoring ASCII letter case, for path-keyed tables.
struct OrdinalIgnoreCaseHash {
    size_t operator()(const std::string& s) const {
        size_t h = 1469598103934665603ull;
        for (char c : s) {
            h ^= static_cast<unsigned char>(Lower(c));
            h *= 1099511628211ull;
        }
        return h;
    }
    static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
};
struct OrdinalIgnoreCaseEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (OrdinalIgnoreCaseHash::Lower(a[i]) != OrdinalIgnoreCaseHash::Lower(b[i])) return false;
        return true;
    }
};

template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class VarnObjDictionary {
public:
    using Pair = std::pair<TKey, TValue>;

    VarnObjDictionary() = default;
    explicit VarnObjDictionary(int capacity) : _index(capacity > 0 ? static_cast<size_t>(capacity) : 0) {
        if (capacity > 0) _slots.reserve(static_cast<size_t>(capacity));
    }
    VarnObjDictionary(Hash hash, KeyEqual equal) : _index(0, std::move(hash), std::move(equal)) {}

    int Count() const { return static_cast<int>(_index.size()); }

    // Missing key: an error line and the default value.
    TValue Get(const TKey& key) const {
        auto it = _index.find(key);
        if (it == _index.end()) {
            LumLog::LogE("VarnObjDictionary key not found");
            return TValue{};
        }
        return _slots[it->second].Value->second;
    }
    // Adds or replaces.
    void Set(const TKey& key, TValue value) {
        auto it = _index.find(key);
        if (it != _index.end()) {
            _slots[it->second].Value->second = std::move(value);
            return;
        }
        Insert(key, std::move(value));
    }
    // A key already present is refused and keeps its value.
    bool Add(const TKey& key, TValue value) {
        if (_index.find(key) != _index.end()) {
            LumLog::LogE("VarnObjDictionary add of a key already present");
            return false;
        }
        Insert(key, std::move(value));
        return true;
    }

    bool ContainsKey(const TKey& key) const { return _index.find(key) != _index.end(); }

    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = _index.find(key);
        if (it == _index.end()) {
            value = TValue{};
            return false;
        }
        value = _slots[it->second].Value->second;
        return true;
    }
    // Pointer to the stored value, nullptr when absent: for in-place updates.
    TValue* Find(const TKey& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_slots[it->second].Value->second;
    }

    bool Remove(const TKey& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        size_t slot = it->second;
        _index.erase(it);
        _slots[slot].Value.reset();
        _free.push_back(slot);
        return true;
    }

    void Clear() {
        _index.clear();
        _slots.clear();
        _free.clear();
    }

    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(_index.size());
        for (const auto& slot : _slots)
            if (slot.Value) keys.push_back(slot.Value->first);
        return keys;
    }

    // Typed enumeration of the pairs in slot order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const auto& slot : _slots)
            if (slot.Value) fn(slot.Value->first, slot.Value->second);
    }
    std::vector<Pair> Pairs() const {
        std::vector<Pair> pairs;
        pairs.reserve(_index.size());
        for (const auto& slot : _slots)
            if (slot.Value) pairs.push_back(*slot.Value);
        return pairs;
    }

private:
    struct Slot {
        std::optional<Pair> Value;
    };

    void Insert(const TKey& key, TValue value) {
        size_t slot;
        if (!_free.empty()) {
            slot = _free.back();  // the most recently freed slot is filled first
            _free.pop_back();
            _slots[slot].Value.emplace(key, std::move(value));
        } else {
            slot = _slots.size();
            _slots.push_back(Slot{Pair(key, std::move(value))});
        }
        _index.emplace(key, slot);
    }

    std::unordered_map<TKey, size_t, Hash, KeyEqual> _index;
    std::vector<Slot> _slots;
    std::vector<size_t> _free;
};

}  // namespace fw
