#pragma once
// The instances in use (handed out once, not yet released) and the cache of released ones.

#include <memory>
#include <string>
#include <vector>

#include "asset/asset_cache.h"
#include "asset/asset_data.h"
#include "asset/base_asset.h"

namespace asset {

class AssetHolder {
public:
    void Create(engine::Transform* rootTf);
    void Destroy();
    int GetCacheCount(const std::string& name) const { return _cache.GetCount(name); }
    std::shared_ptr<BaseAsset> AddCache(const AssetData& data, fw::ResObj* resource);
    void ClearCache(const std::vector<std::string>& keep) { _cache.ClearAll(keep); }
    std::shared_ptr<BaseAsset> Load(const AssetData& data, bool clone);
    void Unload(const std::shared_ptr<BaseAsset>& ba, bool forceDestroy);
    std::shared_ptr<BaseAsset> CreateAsset(const AssetData& data, fw::ResObj* resource);

    int UsingCount() const { return static_cast<int>(_usingAsset.size()); }
    AssetCache& Cache() { return _cache; }

private:
    AssetCache _cache;
    std::vector<std::shared_ptr<BaseAsset>> _usingAsset;
};

}  // namespace asset
