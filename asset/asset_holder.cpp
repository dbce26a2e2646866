/*
 * Creates instances, hands them out and takes them back, either into the cache or for destruction.
 * Load serves from the cache first and otherwise gets the resource and runs CreateAsset. HandOut
 * then wraps the record in a fresh handle and lists it as in use. Unload accepts only a listed
 * handle and goes on with the record behind it. A record that was created holds its resource until
 * it is destroyed, while after a failed creation the resource is still the caller's to release.
 */
#include "asset/asset_holder.h"

#include <algorithm>

#include "asset/asset_processor.h"
#include "framework/base/lum_log.h"
#include "framework/res/res_mgr.h"
#include "framework/res/res_obj.h"

namespace asset {

using fw::LumLog;

void AssetHolder::Create(engine::Transform* rootTf) {
    _cache.Create(rootTf);
    _usingAsset.clear();
    _usingAsset.reserve(8);
}

void AssetHolder::Destroy() {
    _cache.Destroy();
    // Instances still in use belong to their users now; only the list is forgotten.
    _usingAsset.clear();
}

namespace {
// The deleter of a handed-out handle: it only keeps the record, and the name the record had,
// since a record given back is wiped for its next life. The record is let go as the last
// handle goes, not when the deleter itself is freed: a weak reference the record keeps to its
// own handle would otherwise keep both alive.
struct Lease {
    std::shared_ptr<BaseAsset> Record;
    std::string Name;
    void operator()(BaseAsset*) noexcept { Record.reset(); }
};

// Compares the ownership of the handles, not the addresses they point to. If one record serves
// first A and then B, both handles hold the same pointer but have different owners, so A's old
// handle does not match B's.
bool SameHandle(const std::shared_ptr<BaseAsset>& a, const std::shared_ptr<BaseAsset>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

const std::string& NameOf(const std::shared_ptr<BaseAsset>& handle) {
    if (const Lease* lease = std::get_deleter<Lease>(handle)) return lease->Name;
    return handle->BaseData.Name;
}

// Uses the factory of the request, because the record's own reference is cleared here. The
// resource pointer is only dropped, so whoever has to unload the resource does so separately.
void GiveBack(const AssetData& data, const std::shared_ptr<BaseAsset>& ba) {
    ba->BaseData.Callback = nullptr;
    ba->BaseData.Factory = nullptr;
    ba->Resource = nullptr;
    if (data.Factory) data.Factory->DestroyObject(ba);
}
}  // namespace

std::shared_ptr<BaseAsset> AssetHolder::RecordOf(const std::shared_ptr<BaseAsset>& handle) {
    if (const Lease* lease = std::get_deleter<Lease>(handle)) return lease->Record;
    return handle;
}

// The handle gets its own ownership count over the same address, and its deleter holds the real
// share of the record. The raw pointer and the name are read before the record is moved into the
// Lease.
std::shared_ptr<BaseAsset> AssetHolder::HandOut(std::shared_ptr<BaseAsset> record) {
    BaseAsset* raw = record.get();
    std::string name = record->BaseData.Name;
    std::shared_ptr<BaseAsset> handle(raw, Lease{std::move(record), std::move(name)});
    _usingAsset.push_back(handle);
    return handle;
}

// On null the resource has not been released, and the caller must do that. On success the record
// carries the pointer and the caller must not unload it.
std::shared_ptr<BaseAsset> AssetHolder::CreateAsset(const AssetData& data, fw::ResObj* resource) {
    if (!resource || !resource->HasContent()) {
        LumLog::LogE("AssetHolder.CreateAsset : invalid parameter - {0}", data.Name);
        return nullptr;
    }
    std::shared_ptr<BaseAsset> ba = data.Factory ? data.Factory->CreateObject() : nullptr;
    if (!ba) {
        LumLog::LogE("AssetHolder.CreateAsset : failed to create asset - {0}", data.Name);
        return nullptr;
    }
    ba->BaseData = data;
    // The record outlives the request, so it must not keep a pointer to the requester's callback.
    ba->BaseData.Callback = nullptr;
    ba->Resource = resource;
    if (!AssetProcessor::ProcessCreate(ba)) {
        LumLog::LogE("AssetHolder.CreateAsset : failed to process create - {0}", data.Name);
        // Whatever was instantiated before the failure goes too.
        AssetProcessor::DestroyAsset(ba);
        GiveBack(data, ba);
        return nullptr;
    }
    return ba;
}

std::shared_ptr<BaseAsset> AssetHolder::AddCache(const AssetData& data, fw::ResObj* resource) {
    std::shared_ptr<BaseAsset> ba = CreateAsset(data, resource);
    if (ba) _cache.AddAsset(ba);
    return ba;
}

// With clone set, the call only makes sure that an instance is cached, and it returns null even on
// success. Without it, the result is a handle that has to be passed to Unload.
std::shared_ptr<BaseAsset> AssetHolder::Load(const AssetData& data, bool clone) {
    if (data.Filename.empty()) {
        LumLog::LogE("AssetHolder.Load : invalid parameter");
        return nullptr;
    }
    // A hit keeps the data the record was created with, so the lifetime later read by Unload is
    // the original one and not that of this request.
    if (std::shared_ptr<BaseAsset> cached = _cache.GetAsset(data.Name)) {
        if (clone) {
            _cache.AddAsset(cached);
            return nullptr;
        }
        // The cached record still holds its resource, so it is only processed again and no new
        // resource is fetched.
        if (AssetProcessor::ProcessCreate(cached)) return HandOut(std::move(cached));
        LumLog::LogE("AssetHolder.CreateAsset : failed to process create - {0}", data.Name);
        // Its resource and instance are not lost with it.
        AssetProcessor::DestroyAsset(cached);
        // Has to come before GiveBack, which clears the pointer.
        if (cached->Resource) fw::ResMgr::UnloadResource(cached->Resource, false);
        GiveBack(data, cached);
        return nullptr;
    }
    fw::ResObj* resource = fw::ResMgr::GetResource(data.Filename);
    if (!resource || !resource->HasContent()) {
        LumLog::LogE("AssetHolder.Load : failed to load resource - {0}", data.Filename);
        // A resource without content was still obtained from the manager and is given back like
        // any other.
        if (resource) fw::ResMgr::UnloadResource(resource, false);
        return nullptr;
    }
    std::shared_ptr<BaseAsset> ba = CreateAsset(data, resource);
    if (!ba) {
        fw::ResMgr::UnloadResource(resource, false);
        return nullptr;
    }
    if (clone) {
        _cache.AddAsset(ba);
        return nullptr;
    }
    return HandOut(std::move(ba));
}

void AssetHolder::Unload(const std::shared_ptr<BaseAsset>& handle, bool forceDestroy) {
    if (!handle) {
        LumLog::LogE("AssetHolder.Unload : invalid parameter");
        return;
    }
    auto it = std::find_if(_usingAsset.begin(), _usingAsset.end(),
                           [&](const std::shared_ptr<BaseAsset>& h) { return SameHandle(h, handle); });
    if (it == _usingAsset.end()) {
        LumLog::LogE("AssetHolder.Unload : can't find asset - {0}", NameOf(handle));
        return;
    }
    // The record is fetched before the erase, so nothing below depends on the handle or its list
    // entry.
    const std::shared_ptr<BaseAsset> ba = RecordOf(handle);
    _usingAsset.erase(it);
    // Lifetimes 0 and 1 both lead to the cache. Only 2 or forceDestroy goes on to destruction.
    if (!forceDestroy && ba->BaseData.Life != kLifeDestroy) {
        _cache.AddAsset(ba);
        return;
    }
    if (AssetProcessor::ProcessDestroy(ba)) {
        if (ba->Resource) fw::ResMgr::UnloadResource(ba->Resource, false);
        ba->Resource = nullptr;
        // The copy keeps the factory alive through the call, since DestroyObject may reset the
        // BaseData that refers to it.
        auto factory = ba->BaseData.Factory;
        if (factory) factory->DestroyObject(ba);
    }
}

}  // namespace asset
