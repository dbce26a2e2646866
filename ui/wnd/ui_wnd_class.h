#pragma once
// The logic half of a window. Game code creates a window class through UIWndHelper with an
// action handler, pushes data in with UpdateUI(key, payload) and hears back through the
// handler as (key, payload). Inside, the class reaches its controls by index through the
// window root's element table, and buttons report clicks to it by their object names.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "asset/base_asset.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace ui {

class UIWnd;

using UIActionHandler = std::function<void(const std::string& key, const std::any& param)>;

class UIWndClass : public asset::UIWndAsset {
public:
    UIWndClass();
    ~UIWndClass() override;

    inline static int _instanceCount = 0;

    UIWnd* Form = nullptr;
    UIActionHandler ActionHandler;

    // Asset life, in slot order after the asset's own.
    void OnFormAssetCreate() override;
    void OnFormAssetDestroy() override;
    virtual void OnResourceLoaded() {}
    virtual void OnResourceUnLoaded() {}
    virtual void OnInitialize(const std::any& parameter) { (void)parameter; }
    virtual void OnUninitialize() {}
    virtual void OnUpdateUI(const std::string& id, const std::any& param) {
        (void)id;
        (void)param;
    }
    virtual void OnAction(const std::string& id, const std::any& param) {
        (void)id;
        (void)param;
    }

    // Owner -> window.
    void UpdateUI(const std::string& id, const std::any& param = {});
    // Control -> window.
    void Action(const std::string& id, const std::any& param = {});
    // Window -> owner; dropped once the owner has disposed the window.
    void SendAction(const std::string& key, const std::any& param = {});
    void ActiveWnd(bool active);

    void Create(UIActionHandler actionHandler, const std::any& parameter);
    void Destroy();
    void OnFormRemoved();

    const std::string& ClassName() const { return _className; }
    int InstanceId() const { return _instanceID; }
    // The asset service's handle to this class, held while the window is open so that its
    // removal can hand it back; let go at that moment (a weak reference would keep the
    // handle's record alive with it).
    void KeepHandle(std::shared_ptr<UIWndClass> handle) { _handle = std::move(handle); }

protected:
    // Element index of the window root's table; none (with an error naming the index and the
    // window) when the table has no such element.
    engine::Component* GetComponent(int index) const;
    engine::GameObject* GetGameObject(int index) const;
    // Element index as a T: the referenced component, or the T on the element's object.
    template <class T>
    T* GetComponent(int index) const;

    std::string _className;
    int _instanceID = 0;

private:
    void ReportMissing(int index, const char* what) const;
    std::shared_ptr<UIWndClass> _handle;
};

}  // namespace ui

#include "framework/base/type_name.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

template <class T>
T* UIWndClass::GetComponent(int index) const {
    if (Form == nullptr) {
        ReportMissing(index, "window");
        return nullptr;
    }
    T* t = Form->Get<T>(index);
    if (t == nullptr) ReportMissing(index, fw::TypeName(typeid(T)).c_str());
    return t;
}

}  // namespace ui
