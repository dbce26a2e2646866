#pragma once
// What creating, restoring (on entering the cache) and destroying means for each asset type.

#include <memory>

#include "asset/base_asset.h"

namespace asset {

class AssetProcessor {
public:
    static std::shared_ptr<BaseAsset> CreateAssetClass(int type);
    static bool ProcessCreate(const std::shared_ptr<BaseAsset>& ba);
    static void ProcessRestore(const std::shared_ptr<BaseAsset>& ba);
    static bool ProcessDestroy(const std::shared_ptr<BaseAsset>& ba);
    // There is no cloning of instances.
    static std::shared_ptr<BaseAsset> ProcessClone(const std::shared_ptr<BaseAsset>&) { return nullptr; }
    static bool InstantiateAsset(const std::shared_ptr<BaseAsset>& ba);
    static void DestroyAsset(const std::shared_ptr<BaseAsset>& ba);
};

}  // namespace asset
