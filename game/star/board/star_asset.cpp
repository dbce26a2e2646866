#include "game/star/board/star_asset.h"

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "framework/base/g_log.h"

namespace game {

namespace {

std::shared_ptr<asset::BaseAsset> TryMake(const std::string& path, int life) {
    asset::AssetMgr* mgr = asset::AssetMgr::IsValidate() ? asset::AssetMgr::GetInstance() : nullptr;
    std::shared_ptr<asset::BaseAsset> made = mgr ? mgr->LoadInstantiateAsset(path, life) : nullptr;
    // An instance without a game object counts as a failure; Release also nulls made.
    if (made && made->Go() == nullptr) StarAsset::Release(made);
    return made;
}

}  // namespace

std::shared_ptr<asset::BaseAsset> StarAsset::Make(const std::string& path, const std::string& errorLine,
                                                  const char* standIn, int life) {
    if (auto made = TryMake(path, life)) return made;
    fw::GLog::LogE(errorLine);
    return standIn ? TryMake(standIn, life) : nullptr;
}

void StarAsset::Release(std::shared_ptr<asset::BaseAsset>& instance) {
    if (instance && asset::AssetMgr::IsValidate()) asset::AssetMgr::GetInstance()->Unload(instance);
    instance.reset();
}

}  // namespace game
