/*
 * Makes asset records by type number and takes them back for reuse. GetFactory returns one
 * long-lived factory per type, and all of them share the spare lists of ClassCache. CreateObject
 * pops a spare of its type or constructs a new record, and DestroyObject wipes a record and files
 * it as a spare. Instances and resources must be released before a record comes back, since
 * DestroyObject only forgets the pointers to them.
 */
#include "asset/asset_class_factory.h"

#include "framework/base/lum_log.h"

namespace asset {

std::shared_ptr<BaseAsset> ResourceAssetClassFactory::CreateObject() {
    if (_type >= 0 && _type < ResourceAssetClassCache::kTypeCount) {
        auto& spares = _classCache->_cache[static_cast<size_t>(_type)];
        if (!spares.empty()) {
            std::shared_ptr<BaseAsset> o = std::move(spares.back());
            spares.pop_back();
            return o;
        }
    }
    // Types 0 and 2 lie inside the array range but have no class here, so they end in the error
    // with a null result. Instance and Any build the same class yet keep separate spare lists.
    switch (_type) {
        case AssetTypeModel:
            return std::make_shared<ModelAsset>();
        case AssetTypeInstance:
        case AssetTypeAny:
            return std::make_shared<BaseAsset>();
        case AssetTypeAudio:
            return std::make_shared<AudioAsset>();
        case AssetTypeSprite:
            return std::make_shared<SpriteAsset>();
        case AssetTypeSpriteAtlas:
            return std::make_shared<SpriteAtlasAsset>();
        case AssetTypeSkeleton:
            return std::make_shared<SkeletonAsset>();
        default:
            break;
    }
    fw::LumLog::LogE("AssetProcessor.CreateAssetClass : invalid type - {0}", _type);
    return nullptr;
}

void ResourceAssetClassFactory::DestroyObject(const std::shared_ptr<BaseAsset>& o) {
    if (!o) {
        fw::LumLog::LogE("ResourceClassCache.ReleaseClass : invalid parameter");
        return;
    }
    // The list is chosen by the record's own type, not by _type, and the type must be read before
    // BaseData is wiped. A record of type 6 goes to list 6, ready for the next sprite request.
    int type = o->BaseData.Type;
    if (type < 0 || type >= ResourceAssetClassCache::kTypeCount) return;
    // A spare starts clean: nothing of its last life may leak into the next one.
    o->BaseData = AssetData{};
    o->BaseData.Type = type;
    o->Resource = nullptr;
    o->RootGo.Reset();
    o->RootTf = nullptr;
    o->RootPLink.Reset();
    _classCache->_cache[static_cast<size_t>(type)].push_back(o);
}

const std::shared_ptr<ResourceAssetClassCache>& AssetClassFactory::ClassCache() {
    static const std::shared_ptr<ResourceAssetClassCache> cache = std::make_shared<ResourceAssetClassCache>();
    return cache;
}

std::shared_ptr<IObjectFactory<BaseAsset>> AssetClassFactory::GetFactory(int type) {
    // Built once, on the first call, and kept until the program ends. The index in the array is
    // the type number handed to each factory.
    static const std::array<std::shared_ptr<IObjectFactory<BaseAsset>>, ResourceAssetClassCache::kTypeCount>
        factories = [] {
            std::array<std::shared_ptr<IObjectFactory<BaseAsset>>, ResourceAssetClassCache::kTypeCount> f;
            for (int i = 0; i < ResourceAssetClassCache::kTypeCount; ++i) {
                f[static_cast<size_t>(i)] = std::make_shared<ResourceAssetClassFactory>(ClassCache(), i);
            }
            return f;
        }();
    // View (20) and Window (50) fall outside the range and get null. Their factories come from the
    // template functions of this class.
    if (type < 0 || type >= ResourceAssetClassCache::kTypeCount) return nullptr;
    return factories[static_cast<size_t>(type)];
}

}  // namespace asset
