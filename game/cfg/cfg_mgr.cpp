#include "game/cfg/cfg_mgr.h"

#include "framework/res/file_util.h"
#include "framework/res/res_mgr.h"

namespace game {

namespace {

std::optional<std::string> ReadPackagedText(const std::string& resPath) {
    if (CfgMgr::S_PackagedTextReader) return CfgMgr::S_PackagedTextReader(resPath);
    // The record stays held for the rest of the run, like the table made from it.
    fw::ResObj* resource = fw::ResMgr::GetResource(resPath);
    if (resource == nullptr || !resource->HasContent()) return std::nullopt;
    return std::string(resource->Content()->Text());
}

}  // namespace

bool CfgMgr::Initialize() {
    S_CacheDirPath = fw::FileUtil::CombinePath(fw::FileUtil::GetCachePath(), "CfgCache");
    _cachedCfgs.reserve(20);
    return true;
}

void CfgMgr::Uninitialize() {
    _cachedCfgs.clear();
    _retiredCfgs.clear();
}

void CfgMgr::ClearAll() {
    for (auto& [name, table] : _cachedCfgs) _retiredCfgs.push_back(std::move(table));
    _cachedCfgs.clear();
}

bool CfgMgr::FillCfg(const std::string& name, CfgResObj& table) {
    const std::string overridePath = fw::FileUtil::CombinePath(S_CacheDirPath, name + ".cfg");
    if (fw::FileUtil::IsFileExist(overridePath)) {
        auto text = fw::FileUtil::ReadFileText(overridePath);
        if (text && !text->empty()) {
            if (table.LoadFromJson(*text)) return true;
            // A damaged override must not take the table away: fall back to the packaged one.
            fw::GLog::LogE("Cfg Override Invalid:" + overridePath);
        }
    }
    const std::string resPath = std::string(S_CfgAssetResDir) + "/" + name;
    auto packaged = ReadPackagedText(resPath);
    if (!packaged || !table.LoadFromJson(*packaged)) {
        fw::GLog::LogE("Load Cfg Asset Error");
        return false;
    }
    return true;
}

}  // namespace game
