#pragma once
// The asset service: every graphic, sound, window and effect is obtained here by path and
// given back here. Released instances are cached per path for reuse or destroyed, as the
// caller's lifetime asks; background preloads fill the cache one step per frame.

#include <memory>
#include <string>
#include <typeinfo>

#include "asset/asset_class_factory.h"
#include "asset/asset_data.h"
#include "asset/asset_holder.h"
#include "asset/base_asset.h"
#include "engine/scene/object.h"
#include "framework/base/lum_log.h"
#include "framework/base/singleton.h"
#include "framework/base/type_name.h"

namespace engine {
class GameObject;
}

namespace asset {

class AssetLoader;

class AssetMgr : public fw::Singleton<AssetMgr> {
public:
    bool Initialize() override;
    void Uninitialize() override;
    // Stops the background loader.
    void Destroy();

    std::shared_ptr<BaseAsset> LoadAsset(int type, const std::string& filename, int life, bool clone);
    std::shared_ptr<BaseAsset> LoadInstantiateAsset(const std::string& filename, int lifeType) {
        return LoadAsset(AssetTypeInstance, filename, lifeType, false);
    }
    // The extension is not used: resources are found by path.
    std::shared_ptr<AudioAsset> LoadAudioAsset(const std::string& filename, int life,
                                               const std::string& fileExt = "");
    std::shared_ptr<SpriteAsset> LoadSpriteAsset(const std::string& filename, int life);
    std::shared_ptr<SpriteAtlasAsset> LoadSpriteAtlasAsset(const std::string& filename);

    // A window class T (a UIWndAsset with a default constructor); a cached window of the same
    // class is reused by its type name.
    template <class T>
    std::shared_ptr<T> LoadFormAsset(int life) {
        return LoadClassAsset<T>(AssetTypeWindow, life);
    }
    template <class T>
    std::shared_ptr<T> LoadViewAsset() {
        return LoadClassAsset<T>(AssetTypeView, kLifeCache);
    }

    // Gives back a handle handed out; a handle already given back changes nothing.
    void Unload(const std::shared_ptr<BaseAsset>& handle);

    void LoadAsyn(int type, const std::string& filename, IAssetLoadCallback* callback, int life, int cnt) {
        AddLoad(callback, type, filename, life, cnt);
    }
    void AddLoad(IAssetLoadCallback* callback, int type, const std::string& filename, int life, int count);
    void CancelAsyn(IAssetLoadCallback* callback, const std::string& assetName);

    // Empties the cache, then lets the resource manager drop what nobody holds.
    void UnloadAllUnusedAssets();

    AssetHolder* GetHolder() { return _assetHolder.get(); }
    AssetLoader* GetLoader() const;
    engine::GameObject* Root() const { return _root.Get(); }

    // The name a window or view class is cached and reported under ("ui::UILobbyWnd").
    template <class T>
    static std::string TypeName() {
        return fw::TypeName(typeid(T));
    }

private:
    template <class T>
    std::shared_ptr<T> LoadClassAsset(int type, int life) {
        auto instance = std::make_shared<T>();
        AssetData data;
        data.Type = type;
        data.Name = TypeName<T>();
        data.Filename = instance->GetPath();
        data.Life = life;
        data.Priority = 0;
        data.Count = 1;
        data.Factory = AssetClassFactory::GetUIFormAssetClassFactory<T>(std::move(instance));
        std::shared_ptr<BaseAsset> ba = _assetHolder ? _assetHolder->Load(data, false) : nullptr;
        auto typed = std::dynamic_pointer_cast<T>(ba);
        if (!typed) {
            fw::LumLog::LogE("AssetService.LoadAsset : failed to load asset - {0}", data.Name);
            if (ba) Unload(ba);
            return nullptr;
        }
        return typed;
    }

    engine::Ref<engine::GameObject> _root;
    std::unique_ptr<AssetHolder> _assetHolder;
    engine::Ref<AssetLoader> _assetLoader;
};

}  // namespace asset
