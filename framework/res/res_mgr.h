#pragma once
// Packaged resources by path, loaded synchronously or in the background, counted per path
// and released by their holders. Everything packaged (tables, texts, prefabs) comes
// through here as a BinaryObject.

#include <memory>
#include <string>
#include <vector>

#include "framework/base/singleton.h"
#include "framework/base/varn_obj_list.h"
#include "framework/res/res_cache.h"
#include "framework/res/res_obj.h"
#include "framework/res/res_obj_request.h"

namespace engine {
class ResourceRequest;
}

namespace fw {

class ResMgr : public MonoSingleton<ResMgr> {
public:
    bool Initialize() override;
    void Uninitialize() override;
    // Hands finished background loads to their requests.
    void Update() override;

    // One more holder of the resource, loaded if needed; nullptr when it does not exist.
    static ResObj* GetResource(const std::string& fullPathInResources);
    // Done at once when the resource is already loaded; otherwise done on a later frame,
    // with or without content (the caller checks it and releases the record either way).
    std::shared_ptr<ResObjRequest> GetResourceAsync(const std::string& path);
    // One holder fewer; immediately drops the record at once.
    static void UnloadResource(ResObj* resource, bool immediately);
    void UnloadUnusedAssets(VarnObjList<std::string>& willUseAssets);
    bool Exists(const ResObj* resource) const;
    // Loads the record's content again from its path.
    void LoadResource(ResObj* resource);

    ResCache& Cache() { return _resCache; }
    int PendingLoadCount() const { return static_cast<int>(_loads.size()); }

private:
    struct PendingLoad {
        std::shared_ptr<ResObjRequest> Request;
        std::shared_ptr<engine::ResourceRequest> Load;
        ResObj* Record = nullptr;
        std::string OriginPath;
    };

    ResObj* GetResourceInternal(const std::string& path);

    ResCache _resCache;
    std::vector<PendingLoad> _loads;
};

}  // namespace fw
