#pragma once
// Creating and disposing window classes: the only way game code opens or closes a window.

#include <any>
#include <memory>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "ui/wnd/ui_wnd_class.h"

namespace ui {

class UIWndHelper {
public:
    // Loads T's window asset (kept for reuse after release when pool), opens it on top of its
    // priority class and initialises it with parameter. None when the asset cannot be made.
    template <class T>
    static std::shared_ptr<T> CreateWndClass(UIActionHandler actionHandler, const std::any& parameter = {},
                                             bool pool = false) {
        asset::AssetMgr* assets = asset::AssetMgr::GetInstance();
        if (assets == nullptr) return nullptr;
        std::shared_ptr<T> wnd = assets->LoadFormAsset<T>(pool ? asset::kLifeCache : asset::kLifeDestroy);
        if (!wnd) return nullptr;
        if (wnd->Form == nullptr) {
            // The asset has no window root (already reported): nothing to show.
            assets->Unload(wnd);
            return nullptr;
        }
        wnd->KeepHandle(wnd);
        wnd->Create(std::move(actionHandler), parameter);
        return wnd;
    }

    static void DisposeWndClass(UIWndClass* wnd) {
        if (wnd != nullptr) wnd->Destroy();
    }
    // Also clears the caller's variable.
    template <class T>
    static void DisposeWndClass(std::shared_ptr<T>& wnd) {
        std::shared_ptr<T> held = std::move(wnd);
        wnd.reset();
        if (held) held->Destroy();
    }
};

}  // namespace ui
