/*
 * Keeps released instances in a map of lists, where AddAsset pushes at the back of a list and
 * GetAsset pops from there. AddAsset restores an instance, then parks it under the object made by
 * Create, so Create has to run first. GetAsset gives up the cache's share, and the instance counts
 * as cached again only after another AddAsset. ClearAll empties the lists but leaves the parent in
 * place for further use, while Destroy removes the parent as well.
 */
#include "asset/asset_cache.h"

#include <cctype>

#include "asset/asset_processor.h"
#include "engine/scene/game_object.h"
#include "framework/base/lum_log.h"
#include "framework/res/res_mgr.h"

namespace asset {

using fw::LumLog;

std::string AssetKey(const std::string& name) {
    std::string key = name;
    // tolower is undefined for negative values, so each byte passes through unsigned char first.
    // "UI/Main.prefab" becomes "ui/main.prefab".
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void AssetCache::Create(engine::Transform* rootTf) {
    engine::GameObject* go =
        engine::GameObject::Create("AssetCache", rootTf ? rootTf->GetGameObject() : nullptr);
    _parent = go;
    _parentTf = go->GetTransform();
}

// Works on the instances directly, without ProcessDestroy and without returning records to their
// factories. The parent goes last, after the instances parked under it.
void AssetCache::Destroy() {
    for (auto& [key, list] : _assets) {
        for (auto& ba : list) {
            if (ba->BaseData.Type == AssetTypeWindow) {
                // The window hears of its end while its instance still exists, before
                // DestroyAsset.
                if (auto* w = dynamic_cast<UIWndAsset*>(ba.get())) w->OnFormAssetDestroy();
            }
            AssetProcessor::DestroyAsset(ba);
            if (ba->Resource) fw::ResMgr::UnloadResource(ba->Resource, false);
            ba->Resource = nullptr;
        }
    }
    _assets.clear();
    if (engine::GameObject* go = _parent.Get()) engine::Object::Destroy(go);
    _parent.Reset();
    // This raw pointer belongs to the object just destroyed, so it must not outlive it.
    _parentTf = nullptr;
}

int AssetCache::GetCount(const std::string& name) const {
    if (name.empty()) {
        LumLog::LogE("AssetCache.GetCount : invalid parameter");
        return 0;
    }
    auto it = _assets.find(AssetKey(name));
    return it == _assets.end() ? 0 : static_cast<int>(it->second.size());
}

int AssetCache::TotalCount() const {
    int n = 0;
    for (const auto& [key, list] : _assets) n += static_cast<int>(list.size());
    return n;
}

void AssetCache::AddAsset(const std::shared_ptr<BaseAsset>& ba) {
    if (!ba || ba->BaseData.Name.empty()) {
        LumLog::LogE("AssetCache.AddAsset : invalid parameter");
        return;
    }
    auto& list = _assets[AssetKey(ba->BaseData.Name)];
    AssetProcessor::ProcessRestore(ba);
    if (engine::GameObject* go = ba->Go()) {
        go->SetActive(false);
        go->SetParent(_parent.Get(), false);
    }
    list.push_back(ba);
}

std::shared_ptr<BaseAsset> AssetCache::GetAsset(const std::string& name) {
    if (name.empty()) {
        LumLog::LogE("AssetCache.GetAsset : invalid parameter");
        return nullptr;
    }
    auto it = _assets.find(AssetKey(name));
    // GetAsset leaves an emptied list in the map, so a found key does not prove that an instance
    // is there.
    if (it == _assets.end() || it->second.empty()) return nullptr;
    std::shared_ptr<BaseAsset> ba = std::move(it->second.back());
    it->second.pop_back();
    return ba;
}

void AssetCache::ClearAll(const std::vector<std::string>& keep) {
    (void)keep;
    for (auto& [key, list] : _assets) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const std::shared_ptr<BaseAsset>& ba = *it;
            if (AssetProcessor::ProcessDestroy(ba)) {
                if (ba->Resource) fw::ResMgr::UnloadResource(ba->Resource, false);
                ba->Resource = nullptr;
                // The factory pointer is copied because DestroyObject may wipe BaseData, which
                // holds the record's own reference to it.
                if (auto f = ba->BaseData.Factory) f->DestroyObject(ba);
            } else {
                LumLog::LogE("AssetCache.ClearCache : failed to process Destroy - {0}", ba->BaseData.Name);
            }
        }
    }
    _assets.clear();
}

}  // namespace asset
