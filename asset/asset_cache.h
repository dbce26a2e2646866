#pragma once
// Released instances kept for reuse, by path (letter case ignored), parked inactive under a
// scene object "AssetCache". The most recently cached instance of a path is reused first.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "asset/base_asset.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace asset {

class AssetCache {
public:
    void Create(engine::Transform* rootTf);
    void Destroy();
    int GetCount(const std::string& name) const;
    void AddAsset(const std::shared_ptr<BaseAsset>& ba);
    std::shared_ptr<BaseAsset> GetAsset(const std::string& name);
    // Every cached instance is destroyed; the keep list is not consulted.
    void ClearAll(const std::vector<std::string>& keep);
    int TotalCount() const;

private:
    engine::Ref<engine::GameObject> _parent;
    engine::Transform* _parentTf = nullptr;
    std::unordered_map<std::string, std::vector<std::shared_ptr<BaseAsset>>> _assets;
};

// Lower-cased key: paths differing only in letter case share one entry.
std::string AssetKey(const std::string& name);

}  // namespace asset
