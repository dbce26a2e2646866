#pragma once
// The visual half of a window: the component on a window asset's root canvas. It keeps the
// window's place in the stack (priority class, then opening order), its hide reasons, its
// input switch, and passes the window's life to its controls. UGUIRoot drives it.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/prefab/ui_view_link.h"
#include "engine/scene/object.h"
#include "ui/wnd/ui_wnd_defs.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class GraphicRaycaster;
}  // namespace engine

namespace ui {

class UIComponent;
class UIWndClass;

class UIWnd : public engine::UIViewLink {
public:
    static constexpr int Const_OpenOrderMask = 10;
    static constexpr int Const_PriorityOrderMask = 1000;
    static constexpr int Const_OverlayOrderMask = 10000;
    // Open orders wrap past this, so a long session never overflows into the next priority.
    static constexpr int kOpenOrderWrap = 100;
    static constexpr int kMaxComponents = 100;

    // Settings, set on the window asset.
    engine::Vector2 ReferenceResolution{720, 1280};
    bool IsSingleton = true;
    bool IsModal = false;
    UIWndPriority ShowPriority = UIWndPriority::Priority0;
    int GroupId = 0;
    bool IsFullScreenBG = false;
    bool IsDisableInput = false;
    bool IsHideUnderForms = false;
    bool IsAlwaysKeepVisible = false;
    bool EnableAutoAdaptScreen = true;
    std::string FormPath;

    std::vector<std::function<void(UIWndEventType)>> EventHandler;
    UIWndClass* Controller = nullptr;

    void Open(engine::Camera* camera, int sequence, int openOrder, bool exist);
    void Open(int sequence, int openOrder, bool exist);
    void Close();
    bool TurnToClosed(bool ignoreFadeOut);
    void OnRemove();

    void SetDisplayOrder(int openOrder);
    int CalculateSortingOrder(int priority, int openOrder) const;
    int CompareTo(const UIWnd& obj) const;
    void SetPriority(int priority);
    void RestorePriority();

    void SetActive(bool active);
    void Hide(int hideFlag, bool dispatchEvent);
    void Appear(int hideFlag, bool dispatchEvent);

    bool IsNeedClose() const { return _isNeedClose; }
    bool IsClosed() const { return _isClosed; }
    bool IsHided() const { return _isHided; }
    int HideFlags() const { return _hideFlags; }
    bool IsOverlay() const;
    bool IsCanvasEnabled() const;
    int GetSortingOrder() const { return _sortingOrder; }
    int GetOpenOrder() const { return _openOrder; }
    int GetSequence() const { return _sequence; }
    engine::Camera* GetCamera() const;
    engine::Canvas* GetCanvas() const { return _canvas.Get(); }
    engine::GraphicRaycaster* GetGraphicRaycaster() const { return _graphicRaycaster.Get(); }
    engine::Vector2 GetReferenceResolution() const;
    const std::vector<engine::Ref<UIComponent>>& Components() const { return _uiComponents; }

    float ChangeScreenValueToForm(float value) const;
    float ChangeFormValueToScreen(float value) const;

    // Fetches canvas, scaler and raycaster and fits the canvas to the screen, once.
    void Create();
    void Awake() override;

private:
    friend class UGUIRoot;
    void Raise(UIWndEventType e);
    void MatchScreen();
    void SetRaycaster(bool enabled);
    template <class Fn>
    void ForComponents(Fn&& fn);

    int _defaultShowPriority = 0;
    bool _created = false;
    bool _rootListening = false;
    bool _isNeedClose = false;
    bool _isClosed = false;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::CanvasScaler> _canvasScaler;
    engine::Ref<engine::GraphicRaycaster> _graphicRaycaster;
    int _openOrder = 0;
    int _sortingOrder = 0;
    int _sequence = 0;
    bool _isHided = false;
    int _hideFlags = 0;
    bool _isInitialized = false;
    std::vector<engine::Ref<UIComponent>> _uiComponents;
};

}  // namespace ui
