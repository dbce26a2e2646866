/*
 * Carries a window class from its asset's creation to its release. Creation links the class and
 * the UIWnd both ways; Create then opens that window through UGUIRoot, and Destroy asks for it to
 * be closed. The asset handle goes back only in OnFormRemoved, which the window calls when it is
 * removed, so the class can live on for a while after Destroy.
 */
#include "ui/wnd/ui_wnd_class.h"

#include <typeinfo>

#include "asset/asset_mgr.h"
#include "framework/base/lum_log.h"
#include "framework/base/type_name.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

UIWndClass::UIWndClass() {
    ++_instanceCount;
    _instanceID = _instanceCount;
}

UIWndClass::~UIWndClass() {
    // Cleared only if it still points here, so a link to another class is left alone.
    if (Form != nullptr && Form->Controller == this) Form->Controller = nullptr;
}

void UIWndClass::OnFormAssetCreate() {
    _className = fw::TypeName(typeid(*this));
    const std::string path = GetPath();
    engine::GameObject* go = Go();
    if (go == nullptr) {
        fw::LumLog::LogE("UIPrefabClass.PoolCreate error - failed to create : {0}", path);
        return;
    }
    UIWnd* wnd = go->GetComponent<UIWnd>();
    // OnResourceLoaded is skipped on this path, and UIWndHelper recognises the failure by the null
    // Form.
    if (wnd == nullptr) {
        fw::LumLog::LogE("UIPrefabClass.PoolCreate error - failed to get UIPrefab component : {0}", path);
        return;
    }
    Form = wnd;
    Form->FormPath = path;
    Form->Controller = this;
    OnResourceLoaded();
}

void UIWndClass::OnFormAssetDestroy() {
    // Runs before Form is cleared, so the hook can still reach the window's elements.
    OnResourceUnLoaded();
    if (Form != nullptr) Form->Controller = nullptr;
    Form = nullptr;
}

void UIWndClass::UpdateUI(const std::string& id, const std::any& param) { OnUpdateUI(id, param); }

void UIWndClass::Action(const std::string& id, const std::any& param) { OnAction(id, param); }

void UIWndClass::SendAction(const std::string& key, const std::any& param) {
    if (ActionHandler) {
        // The owner may dispose this window from inside its handler.
        UIActionHandler handler = ActionHandler;
        handler(key, param);
    }
}

void UIWndClass::ActiveWnd(bool active) {
    if (Form != nullptr) Form->SetActive(active);
}

void UIWndClass::Create(UIActionHandler actionHandler, const std::any& parameter) {
    // Stored before opening, so a SendAction made while the window opens already reaches the
    // owner.
    ActionHandler = std::move(actionHandler);
    if (UGUIRoot* root = UGUIRoot::GetInstance()) root->OpenWnd(Form, true);
    OnInitialize(parameter);
}

void UIWndClass::Destroy() {
    // Runs first, while Form and ActionHandler are still set, so the hook can read elements and
    // send a last message.
    OnUninitialize();
    if (UGUIRoot::IsValidate()) UGUIRoot::GetInstance()->CloseWnd(Form);
    ActionHandler = nullptr;
}

void UIWndClass::OnFormRemoved() {
    // Held to the end of this call, so the class outlives its own release.
    std::shared_ptr<UIWndClass> handle = std::move(_handle);
    // The move above emptied _handle, so a repeated call unloads nothing.
    if (handle && asset::AssetMgr::IsValidate()) asset::AssetMgr::GetInstance()->Unload(handle);
    Form = nullptr;
}

void UIWndClass::ReportMissing(int index, const char* what) const {
    fw::LumLog::LogE("UIWndClass.GetComponent : no {0} at element {1} of {2}", what, index, GetPath());
}

engine::Component* UIWndClass::GetComponent(int index) const {
    engine::Component* c = Form ? Form->GetCacheComponent(index) : nullptr;
    if (c == nullptr) ReportMissing(index, "component");
    return c;
}

engine::GameObject* UIWndClass::GetGameObject(int index) const {
    engine::GameObject* go = Form ? Form->GetCacheGameObject(index) : nullptr;
    if (go == nullptr) ReportMissing(index, "object");
    return go;
}

}  // namespace ui
