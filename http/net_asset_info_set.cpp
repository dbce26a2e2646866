/*
 * Keeps the cache index in two containers over the same entries, a list for order by age and a map
 * for lookup by key, and turns it into one binary record and back. Adding, removing and clearing
 * must touch both containers, or they would disagree. Adding appends without sorting, so
 * SortNetAssetInfo has to run before the front of the list can be taken as the earliest entry.
 */
#include "http/net_asset_info_set.h"

namespace http {

namespace {

constexpr int kHeaderBytes = 8;  // length, magic, count
constexpr int kLengthBytes = 4;

}  // namespace

void NetAssetInfoSet::Write(fw::MemoryOperator::Bytes& data, int& offset) const {
    using fw::MemoryOperator;
    const int start = offset;
    // The length is known only after the entries are written, so its four bytes are skipped here
    // and filled in at the end.
    offset += kLengthBytes;
    MemoryOperator::WriteShort(data, offset, kMagic);
    MemoryOperator::WriteShort(data, offset, _cachedAssetInfos.Count());
    for (const auto& info : _cachedAssetInfos) {
        MemoryOperator::WriteString(data, offset, info->Key);
        MemoryOperator::WriteShort(data, offset, static_cast<int>(info->AssetType));
        // An image entry with a 32-character key takes 2 + 32 + 2 + 4 + 8 = 48 bytes, so two of
        // them make a record of 8 + 96 = 104.
        if (info->AssetType == NetAssetType::Image) {
            MemoryOperator::WriteShort(data, offset, info->ImageWidth);
            MemoryOperator::WriteShort(data, offset, info->ImageHeight);
        }
        MemoryOperator::WriteDateTime(data, offset, info->LastModifyTime);
    }
    int at = start;
    MemoryOperator::WriteInt(data, at, offset - start);
}

void NetAssetInfoSet::Read(const fw::MemoryOperator::Bytes& data, int& offset) {
    using fw::MemoryOperator;
    Clear();
    // Six bytes cover the length and the magic, the least needed to recognise a record. Whenever a
    // record is refused, offset stays where it was.
    if (offset < 0 || data.size() < static_cast<size_t>(offset) + 6) return;
    const int start = offset;
    const int remaining = static_cast<int>(data.size()) - offset;
    int at = offset;
    const int length = MemoryOperator::ReadInt(data, at);
    if (length <= 5 || length > remaining) return;
    if (MemoryOperator::ReadShort(data, at) != kMagic) return;
    if (length < kHeaderBytes) return;
    // Taken as unsigned, so that a count above 32767 does not turn negative and skip the loop.
    const int count = static_cast<uint16_t>(MemoryOperator::ReadShort(data, at));
    const int end = start + length;
    // A record cut short or with entries running past its length is damaged as a whole.
    const fw::MemoryOperator::Bytes record(data.begin() + start, data.begin() + end);
    // From here on the position counts from the record's start and can be compared with length: a
    // record at offset 100 gives 108 - 100 = 8 after the header.
    at -= start;
    for (int i = 0; i < count; ++i) {
        NetAssetInfo info;
        info.Key = MemoryOperator::ReadString(record, at);
        if (info.Key.empty() || at + 2 > length) {
            Clear();
            return;
        }
        info.AssetType = static_cast<NetAssetType>(MemoryOperator::ReadShort(record, at));
        if (info.AssetType == NetAssetType::Image) {
            if (at + 4 > length) {
                Clear();
                return;
            }
            info.ImageWidth = MemoryOperator::ReadShort(record, at);
            info.ImageHeight = MemoryOperator::ReadShort(record, at);
        }
        if (at + 8 > length) {
            Clear();
            return;
        }
        info.LastModifyTime = MemoryOperator::ReadDateTime(record, at);
        AddNetAssetInfo(info.Key, info);
    }
    offset = end;
    SortNetAssetInfo();
}

// The pointer stays good when the index is sorted, as only the shared pointers move, but not once
// the entry is removed or the index cleared.
NetAssetInfo* NetAssetInfoSet::GetCachedNetAssetInfo(const std::string& key) {
    auto it = _cachedAssetInfoMap.find(key);
    return it == _cachedAssetInfoMap.end() ? nullptr : it->second.get();
}

void NetAssetInfoSet::AddNetAssetInfo(const std::string& key, const NetAssetInfo& info) {
    if (_cachedAssetInfoMap.count(key) != 0) return;
    // List and map share this one object, so a time changed through the map's pointer also counts
    // in the next sort.
    auto stored = std::make_shared<NetAssetInfo>(info);
    stored->Key = key;
    _cachedAssetInfoMap.emplace(key, stored);
    _cachedAssetInfos.Add(std::move(stored));
}

std::string NetAssetInfoSet::RemoveEarliestNetAssetInfo() {
    if (_cachedAssetInfos.Count() == 0) return "";
    // Copied first, because the entry is released from both containers below and the map still
    // needs the key.
    std::string key = _cachedAssetInfos.Get(0)->Key;
    _cachedAssetInfos.RemoveAt(0);
    _cachedAssetInfoMap.erase(key);
    return key;
}

void NetAssetInfoSet::SortNetAssetInfo() {
    _cachedAssetInfos.Sort([](const std::shared_ptr<NetAssetInfo>& a,
                              const std::shared_ptr<NetAssetInfo>& b) { return a->CompareTo(*b) < 0; });
}

void NetAssetInfoSet::Clear() {
    _cachedAssetInfos.Clear();
    _cachedAssetInfoMap.clear();
}

}  // namespace http
