/*
 * Links a view class with the UIView on its asset's object, and unlinks them only after
 * OnResourceUnLoaded, so that hook can still use View.
 */
#include "ui/wnd/ui_view_class.h"

#include <typeinfo>

#include "framework/base/lum_log.h"
#include "framework/base/type_name.h"
#include "ui/wnd/ui_view.h"

namespace ui {

void UIViewClass::OnViewAssetCreate() {
    _className = fw::TypeName(typeid(*this));
    engine::GameObject* go = Go();
    View = go ? go->GetComponent<UIView>() : nullptr;
    // View stays null here, and OnResourceLoaded is not called.
    if (View == nullptr) {
        fw::LumLog::LogE("UIViewClass create error - no UIView on : {0}", GetPath());
        return;
    }
    View->Controller = this;
    OnResourceLoaded();
}

void UIViewClass::OnViewAssetDestroy() {
    OnResourceUnLoaded();
    if (View != nullptr) {
        View->UnInitialize();
        View->Controller = nullptr;
    }
    View = nullptr;
}

}  // namespace ui
