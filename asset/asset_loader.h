#pragma once
// The background loader: requests queued by priority (smaller first, equal ones in arrival
// order) are admitted, their resources loaded asynchronously and their instances made into
// the cache, one step per frame; each request's callback hears when its path is ready.
// Three stages do the work, each finishing one pass at a time: admission, resource loading
// and instantiation; the loader's own step each frame decides which of them moves.
// A cancel is final: from its return on, the cancelled request's callback is never called.

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "asset/asset_data.h"
#include "engine/scene/component.h"

namespace fw {
class ResObjRequest;
}

namespace asset {

class AssetHolder;

class AssetLoader : public engine::Component {
public:
    static constexpr int LoadStateLoading = 0;
    static constexpr int LoadStateSuccess = 1;
    static constexpr int LoadStateFail = 2;

    struct TaskData {
        AssetData Data;
        int LoadBundleState = LoadStateLoading;
        std::shared_ptr<fw::ResObjRequest> Request;
    };

    void Initialize(AssetHolder* assetManager);
    void Uninitialize();
    void AddTask(const AssetData& assetData);
    void CancelTask(IAssetLoadCallback* callback, const std::string& assetName);
    void OnBundleLoadCompleted(const std::vector<std::string>& paths, bool succeed);

    // One frame of the loader's routine (Update calls it).
    void AsynchronousLoad();
    int AsynchronousLoad_CalculatePriority() const;

    int QueuedCount() const { return static_cast<int>(_data.size()); }
    int RequestingCount() const { return static_cast<int>(_resourceRequesting.size()); }
    bool HasDiscardRequest() const { return !_resourceDiscardRequests.empty(); }

    void Update() override;

private:
    // Each stage step returns true when its pass has ended.
    bool AsynchronousLoad_LoadAssetBundle();
    bool AsynchronousLoad_LoadResource();
    bool AsynchronousLoad_InstantiateResource();
    void InsertRequesting(TaskData task);
    void Report(IAssetLoadCallback* callback, const std::string& name, int result);

    AssetHolder* _assetManager = nullptr;
    bool _running = false;
    std::vector<AssetData> _data;
    std::vector<TaskData> _resourceRequesting;
    int _loadAssetBundlePriority = INT_MAX;
    // Loads abandoned by a cancel, each releasing its resource once it lands; nothing else
    // moves until they have.
    std::vector<std::shared_ptr<fw::ResObjRequest>> _resourceDiscardRequests;

    // Admission stage: where the pass stands.
    struct Admission {
        int Phase = 0;  // 0 admit, 1 report admitted paths, 2 report satisfied requests
        std::vector<std::string> Paths;
        std::vector<AssetData> Satisfied;
        size_t Next = 0;
    } _admission;
    // Resource-loading stage: a reported result waits one frame before the pass ends.
    bool _loadingAfterReport = false;
    // Instantiation stage.
    struct Instantiation {
        int Phase = 0;  // 0 pick, 1 waiting for its request, 2 after a cached instance, 3 after a report
        TaskData Task;
    } _inst;
};

}  // namespace asset
