/*
 * Owns the UI root object, its camera and the list of open windows, ordered from bottom to top.
 * Opening adds a window at once, while closing only marks it; CustomUpdate later removes marked
 * windows, sorts the rest and works out which are hidden and which take input. Window events
 * merely set the flags that CustomUpdate reads, so several changes in one frame cost a single
 * pass.
 */
#include "ui/wnd/ugui_root.h"

#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

bool UGUIRoot::Initialize() {
    engine::GameObject* root = engine::GameObject::Create(kRootName);
    engine::Object::DontDestroyOnLoad(root);
    _uiRoot = root;

    // An event system already in the scene is reused and not moved under the root; one is created
    // only when none is found.
    engine::EventSystem* events = engine::Scene::Current().FindObjectOfType<engine::EventSystem>(true);
    if (events == nullptr) {
        engine::GameObject* go = engine::GameObject::Create("EventSystem", root);
        events = go->AddComponent<engine::EventSystem>();
    }
    _uiInputEventSystem = events;

    engine::GameObject* camGo = engine::GameObject::Create(sFormCameraName, root);
    engine::Transform* tf = camGo->GetTransform();
    tf->SetLocalPosition({0, 0, 0});
    tf->SetLocalEulerAngles({0, 0, 0});
    tf->SetLocalScale({1, 1, 1});
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->Orthographic = true;
    cam->OrthographicSize = kFormCameraSize;
    cam->ClearFlags = engine::CameraClearFlags::Depth;
    // The camera draws the UI layer alone; clearing only depth keeps what lower cameras have
    // drawn.
    cam->CullingMask = 1 << kUILayer;
    cam->Depth = kFormCameraDepth;
    _formCamera = cam;

    _forms.Clear();
    _formOpenOrder = 1;
    _formSequence = 0;
    return true;
}

void UGUIRoot::Uninitialize() {
    auto forms = _forms.Context;
    // The list is emptied before the windows close, so code run by their closing finds no open
    // windows; the copy keeps the loop valid.
    _forms.Clear();
    for (auto& ref : forms) {
        if (UIWnd* w = ref.Get()) {
            w->TurnToClosed(true);
            w->OnRemove();
        }
    }
    _formOpenOrder = 1;
    _formSequence = 0;
    if (engine::GameObject* root = _uiRoot.Get()) engine::Object::DestroyImmediate(root);
    _uiRoot.Reset();
}

UIWnd* UGUIRoot::WndAt(int index) const {
    return index >= 0 && index < _forms.Count() ? _forms.Context[static_cast<size_t>(index)].Get() : nullptr;
}

UIWnd* UGUIRoot::GetUnClosedWnd(const std::string& formPath) const {
    for (const auto& ref : _forms) {
        UIWnd* w = ref.Get();
        // A window whose close is requested is on its way out: re-opening it would hand a
        // disposed class's window to the new one.
        if (w && !w->IsClosed() && !w->IsNeedClose() && w->FormPath == formPath) return w;
    }
    return nullptr;
}

UIWnd* UGUIRoot::OpenWnd(UIWnd* formCpt, bool useCamera) {
    if (formCpt == nullptr) {
        fw::LumLog::LogE("Open Form Error Null Arg");
        return nullptr;
    }
    UIWnd* result = nullptr;
    UIWnd* existing = GetUnClosedWnd(formCpt->FormPath);
    // Only a singleton is reused. For other windows an open one with the same path does not
    // matter, and a second is opened beside it.
    if (existing && existing->IsSingleton) {
        fw::LumLog::LogW("Open Singleton Form" + formCpt->FormPath);
        // Passing the current open order again lets the reopened window be sorted as the newest;
        // it is already listed, so it is not added twice.
        existing->Open(_formSequence, _formOpenOrder, true);
        result = existing;
    } else {
        engine::GameObject* go = formCpt->GetGameObject();
        if (go == nullptr || go->IsDestroying()) {
            fw::LumLog::LogE("Form " + formCpt->FormPath + " Open Fail!!!");
            return nullptr;
        }
        if (go->Parent() != _uiRoot.Get()) go->SetParent(_uiRoot.Get(), false);
        if (!go->ActiveSelf()) go->SetActive(true);
        formCpt->Open(useCamera ? _formCamera.Get() : nullptr, _formSequence, _formOpenOrder, false);
        // Not listed yet, so the group's close spares it.
        if (formCpt->GroupId > 0) CloseGroupWnd(formCpt->GroupId);
        if (!formCpt->_rootListening) {
            // Once per window object: a pooled window comes back with its listener in place.
            formCpt->_rootListening = true;
            formCpt->EventHandler.push_back([](UIWndEventType e) {
                if (UGUIRoot::IsValidate()) UGUIRoot::GetInstance()->OnUIWndEvent(e);
            });
        }
        _forms.Add(formCpt);
        result = formCpt;
    }
    // The sort waits for the next CustomUpdate. Both counters advance for a reopened singleton
    // too, so each successful open gets its own sequence number.
    _needSortForms = true;
    ++_formOpenOrder;
    ++_formSequence;
    return result;
}

void UGUIRoot::CloseWnd(UIWnd* form) {
    if (form != nullptr) form->Close();
}

void UGUIRoot::CloseGroupWnd(int group) {
    if (group == 0) return;
    // Iterates over a copy, so the list may change while windows react to the close.
    auto forms = _forms.Context;
    for (auto& ref : forms) {
        UIWnd* w = ref.Get();
        if (w && w->GroupId == group) CloseWnd(w);
    }
}

void UGUIRoot::CustomUpdate() {
    for (int i = 0; i < _forms.Count();) {
        UIWnd* w = _forms.Context[static_cast<size_t>(i)].Get();
        if (w == nullptr) {
            // Destroyed from outside (a scene reset): nothing left to tell.
            _forms.RemoveAt(i);
            _needSortForms = true;
            continue;
        }
        if (!w->IsNeedClose() && !w->IsClosed()) {
            ++i;
            continue;
        }
        // A window that is already closed skips this step but is still removed and told so.
        if (w->IsNeedClose()) w->TurnToClosed(false);
        _forms.RemoveAt(i);
        w->OnRemove();
        _needSortForms = true;
    }
    if (_needSortForms) {
        ProcessWndList(true, true);
    } else if (_needUpdateRaycasterAndHide) {
        ProcessWndList(false, true);
    }
    // Cleared after the pass, so requests raised by the showing and hiding inside it do not start
    // another one next time.
    _needSortForms = false;
    _needUpdateRaycasterAndHide = false;
}

void UGUIRoot::ProcessWndList(bool sort, bool handleInputAndHide) {
    if (sort) {
        _forms.Sort([](const engine::Ref<UIWnd>& a, const engine::Ref<UIWnd>& b) {
            return a->GetSortingOrder() < b->GetSortingOrder();
        });
        // Numbers are packed again after each sort: three windows get 1, 2 and 3, and the next one
        // opened gets 4. This closes the gaps left by closed windows.
        int order = 1;
        for (auto& ref : _forms) ref->SetDisplayOrder(order++);
        _formOpenOrder = _forms.Count() + 1;
    }
    if (handleInputAndHide) {
        // Hiding comes first because the input pass skips windows that are hidden.
        UpdateWndHided();
        UpdateWndRaycaster();
    }
}

// Goes from the top window down, hiding everything below the first visible window that has
// IsHideUnderForms. With A, B, C from bottom to top and the flag on B, C and B appear and A is
// hidden.
void UGUIRoot::UpdateWndHided() {
    bool covered = false;
    for (int i = _forms.Count() - 1; i >= 0; --i) {
        UIWnd* w = _forms.Context[static_cast<size_t>(i)].Get();
        if (covered) {
            w->Hide(HideByOtherForm, false);
            continue;
        }
        w->Appear(HideByOtherForm, false);
        // Checked after Appear, since the window may still be hidden for another reason, and then
        // it must not hide those below.
        if (!w->IsHided() && w->IsHideUnderForms) covered = true;
    }
}

// Goes from the top down and lets windows take input until a modal one has been passed. The modal
// window keeps its own input, because the flag drops only after its raycaster is set.
void UGUIRoot::UpdateWndRaycaster() {
    bool inputAllowed = true;
    for (int i = _forms.Count() - 1; i >= 0; --i) {
        UIWnd* w = _forms.Context[static_cast<size_t>(i)].Get();
        // A hidden or input-disabled window keeps its raycaster as it was, and does not block the
        // windows below even when modal.
        if (w->IsHided() || w->IsDisableInput) continue;
        if (engine::GraphicRaycaster* r = w->GetGraphicRaycaster()) r->SetEnabled(inputAllowed);
        if (w->IsModal) inputAllowed = false;
    }
}

void UGUIRoot::DisableInput() {
    // Deactivates the whole event system object, so input stops for everything it serves until
    // EnableInput.
    if (engine::EventSystem* e = _uiInputEventSystem.Get()) e->GetGameObject()->SetActive(false);
}

void UGUIRoot::EnableInput() {
    if (engine::EventSystem* e = _uiInputEventSystem.Get()) e->GetGameObject()->SetActive(true);
}

void UGUIRoot::OnUIWndEvent(UIWndEventType eType) {
    if (eType == UIWndEventType::PriorityChanged) _needSortForms = true;
    if (eType == UIWndEventType::VisibleChanged) _needUpdateRaycasterAndHide = true;
}

}  // namespace ui
