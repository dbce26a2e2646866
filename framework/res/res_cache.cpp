/*
 * Keeps one counted record per path and owns it until it is released and recycled. Dropping the
 * last reference leaves the record cached, so a later Add can revive it; an immediate Remove,
 * UnloadUnusedResources or Clear ends it.
 */
#include "framework/res/res_cache.h"

#include <vector>

#include "framework/base/lum_log.h"

namespace fw {

ResCache::~ResCache() { Clear(); }

ResObj* ResCache::Find(const std::string& path) const {
    ResObj* record = nullptr;
    return _resources.TryGetValue(path, record) ? record : nullptr;
}

bool ResCache::IsCached(const ResObj* resource) const {
    return resource != nullptr && Find(resource->OriginPath) == resource;
}

ResObj* ResCache::Add(const std::string& path) {
    if (ResObj* cached = Find(path)) {
        ++cached->RefCnt;
        return cached;
    }
    ResObj* record = ResObj::Take();
    record->Reset(path);
    _resources.Set(path, record);
    return record;
}

// True means no reference is left, not that the record is gone: from a count of 2, two plain calls
// return false, then true. A record that is not cached is released whatever the flag says.
bool ResCache::Remove(ResObj* resource, bool immediately) {
    if (resource == nullptr) return true;
    if (IsCached(resource)) {
        if (!immediately) {
            if (resource->RefCnt <= 0) {
                LumLog::LogE("Unloading resource [{0}] while its reference count is zero.", resource->Path);
                return true;
            }
            --resource->RefCnt;
            return resource->RefCnt == 0;
        }
        // The key is read from the record, so it leaves the map before being recycled.
        _resources.Remove(resource->OriginPath);
    }
    resource->ReleaseContent();
    ResObj::Recycle(resource);
    return true;
}

void ResCache::UnloadUnusedResources(VarnObjList<std::string>& willUseAssets) {
    std::vector<ResObj*> unused;
    _resources.ForEach([&](const std::string&, ResObj* record) {
        if (record->RefCnt > 0) return;
        for (int i = 0; i < willUseAssets.Count(); ++i) {
            const std::string& keep = willUseAssets.Context[static_cast<size_t>(i)];
            if (OrdinalIgnoreCaseEqual()(keep, record->OriginPath) ||
                OrdinalIgnoreCaseEqual()(keep, record->Path)) {
                // Each match uses up one list entry. Returning at once means the shifted indices
                // are not walked further.
                willUseAssets.RemoveAt(i);
                return;
            }
        }
        // Removal waits until ForEach has finished, so the map does not change during the walk.
        unused.push_back(record);
    });
    for (ResObj* record : unused) {
        _resources.Remove(record->OriginPath);
        record->ReleaseContent();
        ResObj::Recycle(record);
    }
}

void ResCache::Clear() {
    // Reference counts are ignored here, so pointers still held by callers must not be used
    // afterwards.
    for (ResObj* record : [this] {
             std::vector<ResObj*> all;
             _resources.ForEach([&](const std::string&, ResObj* r) { all.push_back(r); });
             return all;
         }()) {
        record->ReleaseContent();
        ResObj::Recycle(record);
    }
    _resources.Clear();
}

}  // namespace fw
