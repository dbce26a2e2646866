#include "game/star/board/star_asset.h"

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "framework/base/g_log.h"

namespace game {

namespace {

std::shared_ptr<asset::BaseAsset> TryMake(const std::string& path) {
    asset::AssetMgr* mgr = asset::AssetMgr::IsValidate() ? asset::AssetMgr::GetInstance() : nullptr;
    std::shared_ptr<asset::BaseAsset> made =
        mgr ? mgr->LoadInstantiateAsset(path, asset::kLifeDestroy) : nullptr;
    if (made && made->Go() == nullptr) StarAsset::Release(made);
    return made;
}

}  // namespace

std::shared_ptr<asset::BaseAsset> StarAsset::Make(const std::string& path, const std::string& errorLine,
                                                  const char* standIn) {
    if (auto made = TryMake(path)) return made;
    fw::GLog::LogE(errorLine);
    return standIn ? TryMake(standIn) : nullptr;
}

void StarAsset::Release(std::shared_ptr<asset::BaseAsset>& instance) {
    if (instance && asset::AssetMgr::IsValidate()) asset::AssetMgr::GetInstance()->Unload(instance);
    instance.reset();
}

}  // namespace game
