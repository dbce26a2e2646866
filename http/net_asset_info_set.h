#pragma once
// The index of the downloaded-image cache and its binary file form (little-endian):
//
//   length 4 (the whole record, this field included) | magic 2 = 10000 | count 2 |
//   count entries, oldest first:
//     key 2 + k (UTF-8) | type 2 | width 2, height 2 (images only) | time 8 (ticks)
//
// Anything damaged or foreign reads as an empty index.

#include <memory>
#include <string>
#include <unordered_map>

#include "framework/base/memory_operator.h"
#include "framework/base/varn_obj_list.h"
#include "http/net_asset_info.h"

namespace http {

class NetAssetInfoSet {
public:
    static constexpr int kMagic = 10000;

    // Writes at offset and moves it past the record.
    void Write(fw::MemoryOperator::Bytes& data, int& offset) const;
    // Replaces the index with the record at offset.
    void Read(const fw::MemoryOperator::Bytes& data, int& offset);

    // nullptr when the key is not stored.
    NetAssetInfo* GetCachedNetAssetInfo(const std::string& key);
    int GetCachedNetAssetCnt() const { return _cachedAssetInfos.Count(); }
    // Ignored when the key is already present.
    void AddNetAssetInfo(const std::string& key, const NetAssetInfo& info);
    // The key of the entry removed, or "" when the index is empty.
    std::string RemoveEarliestNetAssetInfo();
    // Oldest first.
    void SortNetAssetInfo();
    void Clear();

    // Oldest first once sorted.
    const fw::VarnObjList<std::shared_ptr<NetAssetInfo>>& Infos() const { return _cachedAssetInfos; }

private:
    fw::VarnObjList<std::shared_ptr<NetAssetInfo>> _cachedAssetInfos;
    std::unordered_map<std::string, std::shared_ptr<NetAssetInfo>> _cachedAssetInfoMap;
};

}  // namespace http
