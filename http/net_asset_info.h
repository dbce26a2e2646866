#pragma once
// One entry of the downloaded-image cache: which item, what kind, its size, and when it
// was stored or last refreshed (local time).

#include <string>

#include "engine/core/clock.h"

namespace http {

enum class NetAssetType : int { Image = 1, Audio = 2, Video = 3, Bundle = 4, NotImage = 5 };

struct NetAssetInfo {
    // MD5 of the lower-cased address, 32 upper-case hexadecimal digits.
    std::string Key;
    engine::LocalDateTime LastModifyTime;
    NetAssetType AssetType = NetAssetType::NotImage;
    int ImageWidth = 0;
    int ImageHeight = 0;

    // Earlier first; equal times compare equal.
    int CompareTo(const NetAssetInfo& other) const {
        if (LastModifyTime.Ticks < other.LastModifyTime.Ticks) return -1;
        return LastModifyTime.Ticks > other.LastModifyTime.Ticks ? 1 : 0;
    }
};

}  // namespace http
