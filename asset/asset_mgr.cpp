/*
 * Builds the persistent root object, the holder and the loader in Initialize, then turns each call
 * by path into an AssetData request. Synchronous loads go straight to the holder; AddLoad hands
 * the same kind of request, with a callback added, to the loader component. The loader works with
 * the holder's raw pointer, so shutdown stops the loader first, then destroys the holder, then the
 * root. Without a holder loads return nullptr, and without a loader AddLoad and CancelAsyn queue
 * and cancel nothing.
 */
#include "asset/asset_mgr.h"

#include "asset/asset_loader.h"
#include "asset/asset_processor.h"
#include "engine/anim/animation_player.h"
#include "engine/input/input_components.h"
#include "engine/prefab/component_registry.h"
#include "engine/render/graphic.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "framework/res/res_mgr.h"

namespace asset {

using fw::LumLog;

namespace {
// Every component kind a packaged prefab may name, registered once before the first load.
void RegisterPrefabKinds() {
    // The flag outlives the service, so a second Initialize after Uninitialize does not register
    // the kinds again.
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterRenderComponents();
    engine::RegisterInputComponents();
    engine::prefab::RegisterAnimPrefabComponents(engine::prefab::ComponentRegistry::Instance());
    // Colour and alpha tracks of the named animations tint sprites and interface graphics.
    engine::AnimationPlayer::SetColorAccess([](engine::GameObject& go) {
        // A sprite renderer wins when an object has both kinds; with neither, the slot goes back
        // as constructed. The casts in Get and Set are unchecked, so they may only be given the
        // Target stored beside them.
        engine::AnimationPlayer::ColorSlot slot;
        if (auto* s = go.GetComponent<engine::SpriteRenderer>()) {
            slot.Target = s;
            slot.Get = [](const engine::Component& c) {
                return static_cast<const engine::SpriteRenderer&>(c).GetColor();
            };
            slot.Set = [](engine::Component& c, const engine::Color& v) {
                static_cast<engine::SpriteRenderer&>(c).SetColor(v);
            };
        } else if (auto* g = go.GetComponent<engine::Graphic>()) {
            slot.Target = g;
            slot.Get = [](const engine::Component& c) {
                return static_cast<const engine::Graphic&>(c).GetColor();
            };
            slot.Set = [](engine::Component& c, const engine::Color& v) {
                static_cast<engine::Graphic&>(c).SetColor(v);
            };
        }
        return slot;
    });
}
// A request by path: the asset is named after its file and made by its type's factory.
AssetData Request(int type, const std::string& filename, int life, int count) {
    // Requests made here share priority 1, so in the loader's queue they keep arrival order among
    // themselves. Callback stays unset for synchronous loads; AddLoad fills it in.
    AssetData data;
    data.Type = type;
    data.Name = filename;
    data.Filename = filename;
    data.Life = life;
    data.Priority = 1;
    data.Count = count;
    data.Factory = AssetClassFactory::GetFactory(type);
    return data;
}
}  // namespace

bool AssetMgr::Initialize() {
    RegisterPrefabKinds();
    engine::GameObject* root = engine::GameObject::Create("AssetService");
    engine::Object::DontDestroyOnLoad(root);
    _root = root;
    _assetHolder = std::make_unique<AssetHolder>();
    _assetHolder->Create(root->GetTransform());
    AssetLoader* loader = root->AddComponent<AssetLoader>();
    loader->Initialize(_assetHolder.get());
    _assetLoader = loader;
    return true;
}

// The holder and the root stay, so synchronous loads still work after this call.
void AssetMgr::Destroy() {
    if (AssetLoader* loader = _assetLoader.Get()) loader->Uninitialize();
}

void AssetMgr::Uninitialize() {
    Destroy();
    if (_assetHolder) _assetHolder->Destroy();
    _assetHolder.reset();
    if (engine::GameObject* root = _root.Get()) engine::Object::Destroy(root);
    _root.Reset();
    _assetLoader.Reset();
}

AssetLoader* AssetMgr::GetLoader() const { return _assetLoader.Get(); }

std::shared_ptr<BaseAsset> AssetMgr::LoadAsset(int type, const std::string& filename, int life, bool clone) {
    AssetData data = Request(type, filename, life, 1);
    std::shared_ptr<BaseAsset> ba = _assetHolder ? _assetHolder->Load(data, clone) : nullptr;
    if (!ba) {
        // A clone load ends in the cache and hands nothing out by design.
        if (!clone) LumLog::LogE("AssetService.LoadAsset : failed to load asset - {0}", filename);
        return nullptr;
    }
    // The record's own type is checked against the requested one. If a sprite is asked for and the
    // holder answers with an audio record, the handle is given back here, so the caller has
    // nothing to release after a nullptr.
    if (ba->BaseData.Type != type) {
        LumLog::LogE("AssetService.LoadAsset : type mismatch - {0}, type - {1};{2}", filename,
                     ba->BaseData.Type, type);
        Unload(ba);
        return nullptr;
    }
    return ba;
}

std::shared_ptr<AudioAsset> AssetMgr::LoadAudioAsset(const std::string& filename, int life,
                                                     const std::string&) {
    return std::dynamic_pointer_cast<AudioAsset>(LoadAsset(AssetTypeAudio, filename, life, false));
}

std::shared_ptr<SpriteAsset> AssetMgr::LoadSpriteAsset(const std::string& filename, int life) {
    return std::dynamic_pointer_cast<SpriteAsset>(LoadAsset(AssetTypeSprite, filename, life, false));
}

// Atlases take no lifetime from the caller: they are requested with kLifeCache.
std::shared_ptr<SpriteAtlasAsset> AssetMgr::LoadSpriteAtlasAsset(const std::string& filename) {
    return std::dynamic_pointer_cast<SpriteAtlasAsset>(
        LoadAsset(AssetTypeSpriteAtlas, filename, kLifeCache, false));
}

void AssetMgr::Unload(const std::shared_ptr<BaseAsset>& handle) {
    if (!handle) return;
    if (_assetHolder) {
        _assetHolder->Unload(handle, SingletonState == 3);
        return;
    }
    const std::shared_ptr<BaseAsset> ba = AssetHolder::RecordOf(handle);
    // Without a holder (after shutdown) the record is simply taken apart.
    if (AssetProcessor::ProcessDestroy(ba)) {
        if (ba->Resource) fw::ResMgr::UnloadResource(ba->Resource, false);
        ba->Resource = nullptr;
        if (auto f = ba->BaseData.Factory) f->DestroyObject(ba);
    }
}

void AssetMgr::AddLoad(IAssetLoadCallback* callback, int type, const std::string& filename, int life,
                       int count) {
    // A rejected request is only logged; its callback hears nothing.
    if (count < 1 || filename.empty()) {
        LumLog::LogE("AssetService.AddAsyncLoad : invalid parameter");
        return;
    }
    AssetLoader* loader = _assetLoader.Get();
    if (!loader) return;
    AssetData data = Request(type, filename, life, count);
    // The callback is kept as a plain pointer, so an object that may go away before its report
    // must call CancelAsyn first.
    data.Callback = callback;
    loader->AddTask(data);
}

void AssetMgr::CancelAsyn(IAssetLoadCallback* callback, const std::string& assetName) {
    if (AssetLoader* loader = _assetLoader.Get()) loader->CancelTask(callback, assetName);
}

void AssetMgr::UnloadAllUnusedAssets() {
    // Cached records still point at their resources, so the cache has to be emptied before the
    // resource manager looks for unused ones.
    if (_assetHolder) _assetHolder->ClearCache({});
    if (fw::ResMgr* mgr = fw::ResMgr::GetInstance()) {
        fw::VarnObjList<std::string> keep;
        mgr->UnloadUnusedAssets(keep);
    }
}

}  // namespace asset
