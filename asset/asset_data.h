#pragma once
// A load request of the asset service, the callback of background loads and the factory
// interface that makes and takes back asset records.

#include <memory>
#include <string>

namespace fw {
class ResObj;
}

namespace asset {

class BaseAsset;

// Asset types: what a request expects and what the record made for it holds.
enum AssetType : int {
    AssetTypeModel = 1,
    AssetTypeInstance = 3,
    AssetTypeAny = 4,
    AssetTypeAudio = 5,
    AssetTypeSprite = 6,
    AssetTypeSpriteAtlas = 7,
    AssetTypeSkeleton = 8,
    AssetTypeView = 20,
    AssetTypeWindow = 50,
};

// Lifetimes: 2 destroys an instance when it is released; anything else keeps it for reuse.
constexpr int kLifeDestroy = 2;
constexpr int kLifeCache = 1;

class IAssetLoadCallback {
public:
    virtual ~IAssetLoadCallback() = default;
    // result 0: ready in the cache, 1: its package failed, 2: its resource failed to load or
    // to be made. resource is always nullptr: take the instance with a synchronous load.
    virtual void OnLoadAssetCompleted(const std::string& assetName, int result, fw::ResObj* resource) = 0;
};

template <class T>
class IObjectFactory {
public:
    virtual ~IObjectFactory() = default;
    virtual std::shared_ptr<T> CreateObject() = 0;
    virtual void DestroyObject(const std::shared_ptr<T>& obj) = 0;
};

struct AssetData {
    IAssetLoadCallback* Callback = nullptr;
    int Type = 0;
    std::string Name;      // the cache key: the path, or a window or view class's type name
    std::string Filename;  // the resource path
    int Life = 0;
    int Priority = 0;  // smaller is more urgent; 0 takes no part in background scheduling
    std::shared_ptr<IObjectFactory<BaseAsset>> Factory;
    int Count = 0;  // instances wanted in the cache
};

}  // namespace asset
