/*
 * Runs background loads as a state machine that moves forward on each Update. A request waits in
 * _data, is admitted by priority into _resourceRequesting, gets a resource request and ends as an
 * instance in the holder's cache, after which its callback is told. Update handles abandoned loads
 * first, then the instantiation, load and admission stages in that order. A stage that returns
 * false ends the update, which spreads work and callbacks over frames. Initialize must come first,
 * as Update does nothing without the running flag and a holder.
 */
#include "asset/asset_loader.h"

#include <algorithm>

#include "asset/asset_cache.h"
#include "asset/asset_holder.h"
#include "framework/base/lum_log.h"
#include "framework/res/res_mgr.h"
#include "framework/res/res_obj.h"
#include "framework/res/res_obj_request.h"

namespace asset {

using fw::LumLog;

namespace {
// The file, count, priority and lifetime are not compared, so a repeated request can change them
// and still replace the earlier one.
bool SameRequest(const AssetData& a, const AssetData& b) {
    return a.Callback == b.Callback && a.Type == b.Type && AssetKey(a.Name) == AssetKey(b.Name);
}

void ReleaseRequestResource(const std::shared_ptr<fw::ResObjRequest>& request) {
    if (request && request->resource) fw::ResMgr::UnloadResource(request->resource, false);
    // With the pointer cleared, a second call on the same request cannot release the resource
    // twice.
    if (request) request->resource = nullptr;
}
}  // namespace

void AssetLoader::Initialize(AssetHolder* assetManager) {
    _assetManager = assetManager;
    _running = true;
    _admission = {};
    _inst = {};
    _loadingAfterReport = false;
}

void AssetLoader::Uninitialize() {
    _running = false;
    _data.clear();
    // Loads in flight are given back as they are; their resources stay with the resource manager.
    _resourceRequesting.clear();
    _resourceDiscardRequests.clear();
    _admission = {};
    _inst = {};
    // Together with the cleared running flag this makes a later Update return at once, until
    // Initialize runs again.
    _assetManager = nullptr;
}

void AssetLoader::Update() { AsynchronousLoad(); }

// Keeps the list sorted by rising priority, with equal priorities in order of arrival. A new 20
// put into 10, 20, 30 lands just before the 30.
void AssetLoader::InsertRequesting(TaskData task) {
    auto pos = std::find_if(_resourceRequesting.begin(), _resourceRequesting.end(),
                            [&](const TaskData& t) { return t.Data.Priority > task.Data.Priority; });
    _resourceRequesting.insert(pos, std::move(task));
}

void AssetLoader::Report(IAssetLoadCallback* callback, const std::string& name, int result) {
    if (callback) callback->OnLoadAssetCompleted(name, result, nullptr);
}

void AssetLoader::AddTask(const AssetData& assetData) {
    // A request already under way is updated in place of being queued twice. Priority 0 skips this
    // step, and in _data it stays unpicked because the priority calculation passes over it.
    if (assetData.Priority != 0) {
        for (size_t i = 0; i < _resourceRequesting.size(); ++i) {
            if (!SameRequest(_resourceRequesting[i].Data, assetData)) continue;
            TaskData task = std::move(_resourceRequesting[i]);
            _resourceRequesting.erase(_resourceRequesting.begin() + static_cast<std::ptrdiff_t>(i));
            // Only the request data is replaced. The bundle state and a started load move along
            // with the task, which is then sorted in under its new priority.
            task.Data = assetData;
            InsertRequesting(std::move(task));
            return;
        }
    }
    auto same = std::find_if(_data.begin(), _data.end(),
                             [&](const AssetData& d) { return SameRequest(d, assetData); });
    // The repeat replaces the waiting entry and joins the end of its priority level.
    if (same != _data.end()) _data.erase(same);
    auto pos = std::find_if(_data.begin(), _data.end(),
                            [&](const AssetData& d) { return d.Priority > assetData.Priority; });
    _data.insert(pos, assetData);
}

// Drops every stage of the callback's matching requests without reporting to it. An empty name
// matches all requests of that callback.
void AssetLoader::CancelTask(IAssetLoadCallback* callback, const std::string& assetName) {
    if (!callback) {
        LumLog::LogE("Loader.CancelTask : invalid parameter");
        return;
    }
    std::string key = AssetKey(assetName);
    auto matches = [&](const AssetData& d) {
        return d.Callback == callback && (assetName.empty() || AssetKey(d.Name) == key);
    };
    // Runs from the back, so erasing an entry does not shift those still to be visited.
    for (size_t i = _resourceRequesting.size(); i-- > 0;) {
        TaskData& task = _resourceRequesting[i];
        if (!matches(task.Data)) continue;
        if (task.Request) {
            // The older abandoned load is kept too: its resource is given back once it lands.
            if (!_resourceDiscardRequests.empty())
                LumLog::LogE("Loader.ClearTask : _resourceDiscardRequest != null");
            _resourceDiscardRequests.push_back(task.Request);
        }
        // The instantiation stage must not go on with a task that is gone.
        if (_inst.Phase == 1 && _inst.Task.Request == task.Request && SameRequest(_inst.Task.Data, task.Data))
            _inst = {};
        _resourceRequesting.erase(_resourceRequesting.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // An instance made last frame waits for this frame to go on (another load, or the report).
    if (_inst.Phase == 2 && matches(_inst.Task.Data)) _inst = {};
    for (size_t i = _data.size(); i-- > 0;) {
        if (matches(_data[i])) _data.erase(_data.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = _admission.Satisfied.size(); i-- > 0;) {
        // Entries before Next have been reported already. Removing one of them would shift the
        // rest and make Next skip a request.
        if (i >= _admission.Next && matches(_admission.Satisfied[i])) {
            _admission.Satisfied.erase(_admission.Satisfied.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void AssetLoader::OnBundleLoadCompleted(const std::vector<std::string>& paths, bool succeed) {
    if (paths.empty()) {
        LumLog::LogE("Loader.OnBundleLoadCompleted : invalid parameter");
        return;
    }
    // By key: a repeat in another letter case may have renamed the task since its admission.
    for (auto& task : _resourceRequesting) {
        // Only tasks still waiting for admission take the result; those already decided keep their
        // state.
        if (task.LoadBundleState != LoadStateLoading) continue;
        const std::string key = AssetKey(task.Data.Filename);
        if (std::none_of(paths.begin(), paths.end(),
                         [&](const std::string& p) { return AssetKey(p) == key; }))
            continue;
        task.LoadBundleState = succeed ? LoadStateSuccess : LoadStateFail;
    }
}

// _data is sorted, so its first nonzero priority below m is the smallest of all. With 20 under way
// and 0, 10, 30 waiting the result is 10. With only 30 waiting it is 20, which holds the 30 back
// until the 20 is finished. INT_MAX means that there is nothing to do.
int AssetLoader::AsynchronousLoad_CalculatePriority() const {
    int m = INT_MAX;
    for (const auto& t : _resourceRequesting) m = std::min(m, t.Data.Priority);
    for (const auto& d : _data) {
        if (d.Priority != 0 && d.Priority < m) return d.Priority;
    }
    return m;
}

void AssetLoader::AsynchronousLoad() {
    if (!_running || !_assetManager) return;
    if (!_resourceDiscardRequests.empty()) {
        for (size_t i = _resourceDiscardRequests.size(); i-- > 0;) {
            if (!_resourceDiscardRequests[i]->isDone) continue;
            ReleaseRequestResource(_resourceDiscardRequests[i]);
            _resourceDiscardRequests.erase(_resourceDiscardRequests.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // An update that finds abandoned loads does nothing else, even if it has just released the
        // last of them.
        return;
    }
    if (!_resourceRequesting.empty() || _inst.Phase != 0) {
        if (!AsynchronousLoad_InstantiateResource()) return;
        if (!AsynchronousLoad_LoadResource()) return;
    }
    _loadAssetBundlePriority = AsynchronousLoad_CalculatePriority();
    if (_admission.Phase == 0) {
        if (_loadAssetBundlePriority == INT_MAX) return;
        // Priorities from 30000 up are background work, admitted only while no other request is
        // under way. More urgent ones may join loads already running.
        if (_loadAssetBundlePriority >= 30000 && (HasDiscardRequest() || !_resourceRequesting.empty()))
            return;
    }
    AsynchronousLoad_LoadAssetBundle();
}

// Phase 0 collects the requests of the current priority, phase 1 marks them as admitted, and phase
// 2 reports those that needed no load, one per update.
bool AssetLoader::AsynchronousLoad_LoadAssetBundle() {
    Admission& a = _admission;
    if (a.Phase == 0) {
        a.Paths.clear();
        a.Satisfied.clear();
        a.Next = 0;
        for (size_t i = 0; i < _data.size();) {
            if (_data[i].Priority != _loadAssetBundlePriority) {
                ++i;
                continue;
            }
            AssetData d = std::move(_data[i]);
            _data.erase(_data.begin() + static_cast<std::ptrdiff_t>(i));
            // With Count 2 and one instance cached, 1 < 2 asks for a load. With two cached, the
            // request is satisfied and is kept only if there is a callback to tell.
            if (_assetManager->GetCacheCount(d.Name) < d.Count) {
                a.Paths.push_back(d.Filename);
                // Read before d is moved away. From 30000 up, one request that needs a load ends
                // the round, while lower levels are admitted as a whole.
                bool last = d.Priority >= 30000;
                InsertRequesting(TaskData{std::move(d), LoadStateLoading, nullptr});
                if (last) break;
            } else if (d.Callback) {
                a.Satisfied.push_back(std::move(d));
            }
        }
        a.Phase = 1;
        return false;
    }
    if (a.Phase == 1) {
        // There are no separate packages to fetch: admission always succeeds.
        if (!a.Paths.empty()) OnBundleLoadCompleted(a.Paths, true);
        a.Phase = 2;
        // With nobody to tell, the round closes here and the next update can start a new one.
        if (a.Satisfied.empty()) {
            a.Phase = 0;
            return true;
        }
        return false;
    }
    if (a.Next < a.Satisfied.size()) {
        // The entry is copied and Next advanced before the callback runs, because the callback may
        // cancel requests and change this list.
        AssetData d = a.Satisfied[a.Next++];
        Report(d.Callback, d.Name, 0);
        return false;
    }
    a = {};
    return true;
}

bool AssetLoader::AsynchronousLoad_LoadResource() {
    // The update after a report passes straight through, so a row of reports cannot keep admission
    // from getting its turn.
    if (_loadingAfterReport) {
        _loadingAfterReport = false;
        return true;
    }
    // A task whose load already started is left to the instantiation stage.
    auto it = std::find_if(_resourceRequesting.begin(), _resourceRequesting.end(), [](const TaskData& t) {
        return t.LoadBundleState != LoadStateLoading && !t.Request;
    });
    if (it == _resourceRequesting.end()) return true;
    // Instances may have been released into the cache since admission, in which case the request
    // is complete without loading.
    if (_assetManager->GetCacheCount(it->Data.Name) >= it->Data.Count) {
        // Copied and erased before the report, since the callback may add or cancel tasks and
        // invalidate the iterator.
        AssetData d = it->Data;
        _resourceRequesting.erase(it);
        Report(d.Callback, d.Name, 0);
        _loadingAfterReport = true;
        return false;
    }
    if (it->LoadBundleState == LoadStateFail) {
        AssetData d = it->Data;
        LumLog::LogE("Loader.AsynchronousLoad_Resource : load bundle failed - {0}", d.Name);
        _resourceRequesting.erase(it);
        Report(d.Callback, d.Name, 1);
        _loadingAfterReport = true;
        return false;
    }
    fw::ResMgr* mgr = fw::ResMgr::GetInstance();
    // At most one load is started per update, for the first task in priority order that has none
    // yet.
    it->Request = mgr ? mgr->GetResourceAsync(it->Data.Filename) : nullptr;
    if (!it->Request) {
        // Nothing to wait for: a done request without a resource reports the failure.
        it->Request = std::make_shared<fw::ResObjRequest>();
        it->Request->isDone = true;
    }
    return true;
}

// Phase 0 picks a task with a started load, phase 1 waits for it and caches the instance, phase 2
// decides between another instance and the report, and phase 3 lets one update pass to the later
// stages.
bool AssetLoader::AsynchronousLoad_InstantiateResource() {
    Instantiation& s = _inst;
    if (s.Phase == 3) {
        s = {};
        return true;
    }
    if (s.Phase == 2) {
        // The instance made last frame is in the cache; more wanted means another load.
        TaskData task = std::move(s.Task);
        s = {};
        // With Count 3 and one instance cached, 1 < 3 sends the task round again, and so on until
        // three are there. Each round gets the resource anew, because each cached record later
        // unloads it once.
        if (_assetManager->GetCacheCount(task.Data.Name) < task.Data.Count) {
            auto again = std::make_shared<fw::ResObjRequest>();
            again->isDone = true;
            again->progress = 1.0f;
            again->resource = fw::ResMgr::GetResource(task.Data.Filename);
            task.Request = std::move(again);
            InsertRequesting(std::move(task));
            return true;
        }
        Report(task.Data.Callback, task.Data.Name, 0);
        s.Phase = 3;
        return false;
    }
    if (s.Phase == 0) {
        auto it = std::find_if(_resourceRequesting.begin(), _resourceRequesting.end(),
                               [](const TaskData& t) { return t.Request != nullptr; });
        if (it == _resourceRequesting.end()) return true;
        // A copy is taken and the task stays in the list, where AddTask can still update it and
        // CancelTask can still remove it.
        s.Task = *it;
        s.Phase = 1;
    }
    // Phase 1: waiting for the request of the task picked.
    auto it = std::find_if(_resourceRequesting.begin(), _resourceRequesting.end(),
                           [&](const TaskData& t) { return t.Request == s.Task.Request; });
    // The search goes by the request object, because AddTask may have moved the task or changed
    // its data since it was picked.
    if (it == _resourceRequesting.end()) {
        s = {};  // cancelled meanwhile
        return true;
    }
    // While this load runs, the update ends here, so no further load is started and nothing new is
    // admitted.
    if (!it->Request->isDone) return false;
    TaskData task = std::move(*it);
    _resourceRequesting.erase(it);
    fw::ResObj* resource = task.Request->resource;
    if (!resource || !resource->HasContent()) {
        // A resource that arrived without content still has to be given back.
        if (resource) fw::ResMgr::UnloadResource(resource, false);
        LumLog::LogE("Loader.AsynchronousLoad_InstantiateResource : load failed - {0}", task.Data.Name);
        Report(task.Data.Callback, task.Data.Name, 2);
        s = {};
        s.Phase = 3;
        return false;
    }
    // After a failure the resource is still held here and must be unloaded, since CreateAsset does
    // not release it.
    if (!_assetManager->AddCache(task.Data, resource)) {
        LumLog::LogE("Loader.AsynchronousLoad_Resource : add cache failed - {0}", task.Data.Name);
        fw::ResMgr::UnloadResource(resource, false);
        Report(task.Data.Callback, task.Data.Name, 2);
        s = {};
        s.Phase = 3;
        return false;
    }
    task.Request->resource = nullptr;  // the cached record holds it now
    s.Task = std::move(task);
    // The report waits for the next update, which checks the count first. Until then CancelTask
    // can still withdraw the request, and the instance stays in the cache.
    s.Phase = 2;
    return false;
}

}  // namespace asset
