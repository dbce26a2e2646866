#pragma once
// The window manager: owns the list of open windows under the kept object "UGUIRoot", stacks
// them by sorting order, hides what a covering window hides, lets input reach windows only
// down to the first modal one, and removes closed windows once per frame. Window classes
// open and close windows through it; nothing else should.

#include <string>

#include "engine/scene/object.h"
#include "framework/base/singleton.h"
#include "framework/base/varn_obj_list.h"
#include "ui/wnd/ui_wnd_defs.h"

namespace engine {
class Camera;
class EventSystem;
class GameObject;
}  // namespace engine

namespace ui {

class UIWnd;

class UGUIRoot : public fw::Singleton<UGUIRoot> {
public:
    static constexpr const char* sFormCameraName = "Camera_Wnd";
    static constexpr const char* kRootName = "UGUIRoot";
    // The window camera draws only the interface layer.
    static constexpr int kUILayer = 5;
    static constexpr float kFormCameraSize = 50.0f;
    static constexpr float kFormCameraDepth = 10.0f;

    bool Initialize() override;
    void Uninitialize() override;

    UIWnd* OpenWnd(UIWnd* formCpt, bool useCamera);
    void CloseWnd(UIWnd* form);
    UIWnd* GetUnClosedWnd(const std::string& formPath) const;
    void CloseGroupWnd(int group);
    void CustomUpdate();

    engine::Camera* FormCamera() const { return _formCamera.Get(); }
    engine::EventSystem* GetEventSystem() const { return _uiInputEventSystem.Get(); }
    engine::GameObject* Root() const { return _uiRoot.Get(); }
    void DisableInput();
    void EnableInput();
    void OnUIWndEvent(UIWndEventType eType);

    // Open windows, bottom first (diagnostics, tests).
    int WndCount() const { return _forms.Count(); }
    UIWnd* WndAt(int index) const;

private:
    void ProcessWndList(bool sort, bool handleInputAndHide);
    void UpdateWndHided();
    void UpdateWndRaycaster();

    fw::VarnObjList<engine::Ref<UIWnd>> _forms;
    int _formOpenOrder = 1;
    int _formSequence = 0;
    engine::Ref<engine::GameObject> _uiRoot;
    engine::Ref<engine::EventSystem> _uiInputEventSystem;
    engine::Ref<engine::Camera> _formCamera;
    bool _needSortForms = false;
    bool _needUpdateRaycasterAndHide = false;
};

}  // namespace ui
