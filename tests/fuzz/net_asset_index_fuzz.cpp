// The downloaded-image cache's index ("NetAssetCacheSet.bytes"), read from arbitrary bytes,
// then written and read back as the cache does at its next save and start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/base/memory_operator.h"
#include "http/net_asset_info_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fw::MemoryOperator::Bytes bytes(data, data + size);
    http::NetAssetInfoSet set;
    int offset = 0;
    set.Read(bytes, offset);
    if (offset < 0 || static_cast<size_t>(offset) > size) std::abort();

    // What was read survives a save: the same entries come back, each with its own values.
    fw::MemoryOperator::Bytes saved(size + 16);
    int written = 0;
    set.Write(saved, written);
    http::NetAssetInfoSet again;
    int at = 0;
    again.Read(saved, at);
    if (at != written || again.GetCachedNetAssetCnt() != set.GetCachedNetAssetCnt()) std::abort();
    for (const auto& info : set.Infos()) {
        const http::NetAssetInfo* back = again.GetCachedNetAssetInfo(info->Key);
        if (back == nullptr || back->LastModifyTime.Ticks != info->LastModifyTime.Ticks ||
            back->AssetType != info->AssetType || back->ImageWidth != info->ImageWidth ||
            back->ImageHeight != info->ImageHeight)
            std::abort();
    }
    // The cache evicts oldest first until the index is empty.
    while (!set.RemoveEarliestNetAssetInfo().empty()) {
    }
    if (set.GetCachedNetAssetCnt() != 0) std::abort();
    return 0;
}
