/*
 * Serves packaged resources through counted records kept in one cache. A request first takes a
 * holder on the path's record, then fills it from the engine, either at once or through a pending
 * load that Update polls. A blocking request that gets no content gives its holder back and
 * returns nullptr, while a background one ends as done and hands over the record if it is still
 * cached.
 */
#include "framework/res/res_mgr.h"

#include "engine/resources/resources.h"
#include "framework/base/lum_log.h"

namespace fw {

namespace {

std::shared_ptr<BinaryObject> ToBinary(const std::shared_ptr<engine::ResourceData>& data) {
    if (!data) return nullptr;
    auto binary = std::make_shared<BinaryObject>();
    binary->m_data = data->Bytes;
    binary->FilePath = data->FilePath;
    return binary;
}

}  // namespace

bool ResMgr::Initialize() { return true; }

void ResMgr::Uninitialize() {
    // Loads still running are abandoned: their requests stay not done.
    _loads.clear();
    // Follows the loads, whose entries point at the records recycled here.
    _resCache.Clear();
}

ResObj* ResMgr::GetResource(const std::string& fullPathInResources) {
    if (fullPathInResources.empty()) return nullptr;
    ResMgr* mgr = GetInstance();
    return mgr ? mgr->GetResourceInternal(fullPathInResources) : nullptr;
}

ResObj* ResMgr::GetResourceInternal(const std::string& path) {
    ResObj* record = _resCache.Add(path);
    if (record->HasContent()) return record;
    LoadResource(record);
    if (record->HasContent()) return record;
    LumLog::LogE("Load resource failed, path:{0}", path);
    // Gives back the holder Add has just counted, at once, so that a record without content is not
    // kept for later.
    _resCache.Remove(record, true);
    return nullptr;
}

void ResMgr::LoadResource(ResObj* resource) {
    if (resource == nullptr) return;
    // A record requested as "ui/icon.png" is loaded as "ui/icon".
    std::shared_ptr<BinaryObject> content = ToBinary(engine::Resources::Load(resource->Path));
    if (!content) {
        LumLog::LogE("Resource.Load Fail:" + resource->Path);
        // Content the record already had stays, so a failed reload does not empty it.
        return;
    }
    resource->SetContent(std::move(content));
}

std::shared_ptr<ResObjRequest> ResMgr::GetResourceAsync(const std::string& path) {
    if (path.empty()) return nullptr;
    auto request = std::make_shared<ResObjRequest>();
    ResObj* record = _resCache.Add(path);
    if (record->HasContent()) {
        request->isDone = true;
        request->progress = 1.0f;
        request->resource = record;
        return request;
    }
    // The path is stored beside the record because a recycled record gets a new OriginPath, and
    // Update must look up the one first asked for.
    _loads.push_back(PendingLoad{request, engine::Resources::LoadAsync(record->Path), record, path});
    return request;
}

void ResMgr::Update() {
    if (_loads.empty()) return;
    std::vector<PendingLoad> finished;
    for (auto it = _loads.begin(); it != _loads.end();) {
        // A missing load handle counts as finished, so its request still gets its answer.
        if (!it->Load || it->Load->IsDone()) {
            finished.push_back(std::move(*it));
            it = _loads.erase(it);
        } else {
            it->Request->progress = it->Load->Progress();
            ++it;
        }
    }
    for (PendingLoad& done : finished) {
        // The record may have been dropped (and recycled for another path) meanwhile:
        // then the content has no home and the request reports no resource.
        bool stillOurs = _resCache.Find(done.OriginPath) == done.Record;
        // When two loads run for one path, the first to finish fills the record and the second
        // leaves that content in place.
        if (stillOurs && !done.Record->HasContent() && done.Load) {
            done.Record->SetContent(ToBinary(done.Load->Result()));
        }
        done.Request->resource = stillOurs ? done.Record : nullptr;
        done.Request->progress = 1.0f;
        done.Request->isDone = true;
    }
}

void ResMgr::UnloadResource(ResObj* resource, bool immediately) {
    if (!IsValidate()) return;  // torn down: every record already went with the cache
    GetInstance()->_resCache.Remove(resource, immediately);
}

void ResMgr::UnloadUnusedAssets(VarnObjList<std::string>& willUseAssets) {
    _resCache.UnloadUnusedResources(willUseAssets);
}

bool ResMgr::Exists(const ResObj* resource) const { return _resCache.IsCached(resource); }

}  // namespace fw
