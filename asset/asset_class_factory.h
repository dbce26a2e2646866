#pragma once
// Reuse of the asset record objects: spare records per type 0 to 8, and one-shot factories
// for window and view classes (the constructed instance first, new ones of its class after).

#include <array>
#include <memory>
#include <vector>

#include "asset/asset_data.h"
#include "asset/base_asset.h"

namespace asset {

class ResourceAssetClassCache {
public:
    static constexpr int kTypeCount = 9;
    std::array<std::vector<std::shared_ptr<BaseAsset>>, kTypeCount> _cache;
};

class ResourceAssetClassFactory : public IObjectFactory<BaseAsset> {
public:
    ResourceAssetClassFactory(std::shared_ptr<ResourceAssetClassCache> classCache, int type)
        : _classCache(std::move(classCache)), _type(type) {}
    std::shared_ptr<BaseAsset> CreateObject() override;
    void DestroyObject(const std::shared_ptr<BaseAsset>& o) override;
    int Type() const { return _type; }

private:
    std::shared_ptr<ResourceAssetClassCache> _classCache;
    int _type;
};

template <class T>
class UIFormAssetClassFactory : public IObjectFactory<BaseAsset> {
public:
    explicit UIFormAssetClassFactory(std::shared_ptr<T> instance) : _instance(std::move(instance)) {}
    std::shared_ptr<BaseAsset> CreateObject() override {
        if (_instance) return std::move(_instance);
        return std::make_shared<T>();
    }
    void DestroyObject(const std::shared_ptr<BaseAsset>&) override {}

private:
    std::shared_ptr<T> _instance;
};

template <class T>
using UIViewAssetClassFactory = UIFormAssetClassFactory<T>;

class AssetClassFactory {
public:
    // The factory of a type 0 to 8 (all sharing one class cache); nullptr outside.
    static std::shared_ptr<IObjectFactory<BaseAsset>> GetFactory(int type);
    static const std::shared_ptr<ResourceAssetClassCache>& ClassCache();

    template <class T>
    static std::shared_ptr<IObjectFactory<BaseAsset>> GetUIFormAssetClassFactory(
        std::shared_ptr<T> instance) {
        return std::make_shared<UIFormAssetClassFactory<T>>(std::move(instance));
    }
    template <class T>
    static std::shared_ptr<IObjectFactory<BaseAsset>> GetUIViewAssetClassFactory(
        std::shared_ptr<T> instance) {
        return std::make_shared<UIViewAssetClassFactory<T>>(std::move(instance));
    }
};

}  // namespace asset
