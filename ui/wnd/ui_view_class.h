#pragma once
// The logic half of a sub-view: made by the asset service like a window class, placed inside a
// window, and told the clicks of the buttons that belong to it.

#include <any>
#include <memory>
#include <string>

#include "asset/base_asset.h"
#include "ui/wnd/ui_wnd_class.h"

namespace ui {

class UIView;

class UIViewClass : public asset::UIViewAsset {
public:
    UIView* View = nullptr;
    UIWndClass* ParentFormController = nullptr;
    UIActionHandler ActionHandler;

    void OnViewAssetCreate() override;
    void OnViewAssetDestroy() override;
    virtual void OnResourceLoaded() {}
    virtual void OnResourceUnLoaded() {}
    virtual void OnAction(const std::string& id, const std::any& param) {
        (void)id;
        (void)param;
    }

    void Action(const std::string& id, const std::any& param = {}) { OnAction(id, param); }
    const std::string& ClassName() const { return _className; }

protected:
    std::string _className;
};

}  // namespace ui
