#pragma once
// Loads each table once, on first request, and keeps it for the rest of the run. An override
// file CfgCache/<Name>.cfg in the cache directory replaces the packaged table "Cfgs/<Name>".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/base/g_log.h"
#include "framework/base/singleton.h"
#include "game/cfg/cfg_res_obj.h"

namespace game {

class CfgMgr : public fw::Singleton<CfgMgr> {
public:
    static constexpr const char* S_CfgAssetResDir = "Cfgs";
    // The cache directory joined with "CfgCache"; set by Initialize.
    inline static std::string S_CacheDirPath;

    // Reads a packaged table's text by resource path; replaceable so that tests can watch
    // which packaged tables are asked for. Unset, the packaged resources are read.
    using PackagedTextReader = std::function<std::optional<std::string>(const std::string& resPath)>;
    inline static PackagedTextReader S_PackagedTextReader;

    bool Initialize() override;
    void Uninitialize() override;

    // The table of class T, loaded on first request; nullptr when it cannot be loaded.
    template <class T>
    T* GetCfg() {
        const std::string name(T::S_TypeName);
        auto it = _cachedCfgs.find(name);
        if (it != _cachedCfgs.end()) return dynamic_cast<T*>(it->second.get());
        return LoadOneCfg<T>();
    }

    // Forgets every table; the next GetCfg of each reads its file again. The forgotten
    // tables stay alive until Uninitialize, so whoever still holds one reads valid rows.
    void ClearAll();

private:
    template <class T>
    T* LoadOneCfg() {
        const std::string name(T::S_TypeName);
        auto it = _cachedCfgs.find(name);
        if (it != _cachedCfgs.end()) {
            fw::GLog::LogE("Repeat Load Cfg:" + name);
            return dynamic_cast<T*>(it->second.get());
        }
        auto table = std::make_unique<T>();
        if (!FillCfg(name, *table)) return nullptr;
        table->DoMapEntry();
        T* result = table.get();
        _cachedCfgs.emplace(name, std::move(table));
        return result;
    }

    // Override file first, else the packaged table. False when neither gives a table.
    bool FillCfg(const std::string& name, CfgResObj& table);

    std::unordered_map<std::string, std::unique_ptr<CfgResObj>> _cachedCfgs;
    std::vector<std::unique_ptr<CfgResObj>> _retiredCfgs;
};

}  // namespace game
