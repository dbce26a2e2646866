#pragma once
// The instances in use (handed out once, not yet released) and the cache of released ones.
// Each instance is handed out as a handle of its own on its record: once released, that handle
// is stale and releasing it again changes nothing, even when the record (reused for the next
// request of its class) or the cached instance already serves a new owner.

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
    void Unload(const std::shared_ptr<BaseAsset>& handle, bool forceDestroy);
    std::shared_ptr<BaseAsset> CreateAsset(const AssetData& data, fw::ResObj* resource);

    // The record behind a handle handed out (the record itself for anything else).
    static std::shared_ptr<BaseAsset> RecordOf(const std::shared_ptr<BaseAsset>& handle);

    int UsingCount() const { return static_cast<int>(_usingAsset.size()); }
    AssetCache& Cache() { return _cache; }

private:
    std::shared_ptr<BaseAsset> HandOut(std::shared_ptr<BaseAsset> record);

    AssetCache _cache;
    std::vector<std::shared_ptr<BaseAsset>> _usingAsset;  // the handles out
};

}  // namespace asset
