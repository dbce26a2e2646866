/*
 * Runs a window's life on its canvas. Opening sets the render mode, collects the controls the
 * first time, tells them they appear and then gives them a sorting order; Close only marks the
 * window, and TurnToClosed and OnRemove finish the job. Hiding is a set of reason bits, and Appear
 * turns the canvas back on only once no bit is left. Where both are told of a change, the event
 * handlers hear it before the controls.
 */
#include "ui/wnd/ui_wnd.h"

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/graphic_raycaster.h"
#include "framework/base/lum_log.h"
#include "ui/wnd/ui_component.h"
#include "ui/wnd/ui_component_walk.h"
#include "ui/wnd/ui_wnd_class.h"

namespace ui {

namespace {
// The scaler's match value runs from 0 (width) to 1 (height). The two conversion functions at the
// end compare with exactly these values.
constexpr float kMatchWidth = 0.0f;
constexpr float kMatchHeight = 1.0f;
}  // namespace

template <class Fn>
void UIWnd::ForComponents(Fn&& fn) {
    // A control may close or destroy others while it is told: walk a copy.
    auto copy = _uiComponents;
    for (auto& c : copy) {
        if (UIComponent* live = c.Get()) fn(*live);
    }
}

void UIWnd::Awake() { Create(); }

// Runs from Awake or from the first Open, whichever comes first. The priority found at that moment
// is the one RestorePriority goes back to.
void UIWnd::Create() {
    if (_created) return;
    _created = true;
    _defaultShowPriority = static_cast<int>(ShowPriority);
    _canvas = GetComponent<engine::Canvas>();
    _canvasScaler = GetComponent<engine::CanvasScaler>();
    _graphicRaycaster = GetComponent<engine::GraphicRaycaster>();
    if (IsDisableInput) SetRaycaster(false);
    if (!_canvas) {
        fw::LumLog::LogE("UIForm Must Attach On A Canvas!");
        return;
    }
    MatchScreen();
}

void UIWnd::MatchScreen() {
    engine::CanvasScaler* scaler = _canvasScaler.Get();
    if (!EnableAutoAdaptScreen || !scaler || scaler->UiScaleMode != engine::ScaleMode::ScaleWithScreenSize)
        return;
    scaler->ReferenceResolution = ReferenceResolution;
    const float sw = static_cast<float>(engine::Camera::ScreenWidth());
    const float sh = static_cast<float>(engine::Camera::ScreenHeight());
    // With a 720x1280 reference on a 1080x2400 screen the ratios are 1.5 and 1.875, so wider is
    // false. A window then matches width (scale 1.5), while a full-screen background matches
    // height (scale 1.875) and becomes 1350 pixels wide, covering the 1080.
    const bool wider = sw / ReferenceResolution.x > sh / ReferenceResolution.y;
    // A window fits inside the screen; a full-screen background covers it.
    const bool matchHeight = wider != IsFullScreenBG;
    scaler->MatchWidthOrHeight = matchHeight ? kMatchHeight : kMatchWidth;
    scaler->Refresh();
}

void UIWnd::SetRaycaster(bool enabled) {
    if (engine::GraphicRaycaster* r = _graphicRaycaster.Get()) r->SetEnabled(enabled);
}

// Walks a copy, so a handler may add or remove handlers while it runs; the changed list counts
// from the next event.
void UIWnd::Raise(UIWndEventType e) {
    auto handlers = EventHandler;
    for (auto& h : handlers) {
        if (h) h(e);
    }
}

void UIWnd::Open(engine::Camera* camera, int sequence, int openOrder, bool exist) {
    Create();
    if (engine::Canvas* canvas = _canvas.Get()) {
        canvas->WorldCamera = camera;
        canvas->Mode =
            camera ? engine::RenderMode::ScreenSpaceCamera : engine::RenderMode::ScreenSpaceOverlay;
    }
    if (engine::CanvasScaler* scaler = _canvasScaler.Get()) scaler->Refresh();
    // The camera and mode must be set before this call, because the sorting order computed in it
    // depends on IsOverlay, which reads both.
    Open(sequence, openOrder, exist);
}

void UIWnd::Open(int sequence, int openOrder, bool exist) {
    Create();
    _isNeedClose = false;
    _isClosed = false;
    _sequence = sequence;
    // A window that is already open only gets its new sequence and order: no Open event and no
    // OnAppear.
    if (!exist) {
        // The flag is not reset on closing, so a reused window keeps its first list of controls;
        // one added later is not told of the window's life through it.
        if (!_isInitialized) {
            _isInitialized = true;
            std::vector<UIComponent*> found;
            CollectUIComponents(GetGameObject(), kMaxComponents, found);
            _uiComponents.assign(found.begin(), found.end());
            ForComponents([this](UIComponent& c) { c.Initialize(this); });
        }
        Raise(UIWndEventType::Open);
        ForComponents([](UIComponent& c) { c.OnAppear(); });
    }
    // Comes last, so that controls collected just above also receive the order.
    SetDisplayOrder(openOrder);
}

void UIWnd::Close() {
    // A repeated call while the close is pending must not raise Close or call OnClose twice.
    if (_isNeedClose) return;
    _isNeedClose = true;
    Raise(UIWndEventType::Close);
    ForComponents([](UIComponent& c) { c.OnClose(); });
}

bool UIWnd::TurnToClosed(bool ignoreFadeOut) {
    (void)ignoreFadeOut;  // windows have no fade-out of their own
    _isNeedClose = false;
    _isClosed = true;
    return true;
}

// Clears all hide reasons without raising events, so that a window kept for reuse does not come
// back hidden.
void UIWnd::OnRemove() {
    _hideFlags = 0;
    _isHided = false;
    if (engine::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(true);
    SetRaycaster(!IsDisableInput);
    // The controller hands the asset back; the window may be parked or destroyed after this.
    if (UIWndClass* controller = Controller) controller->OnFormRemoved();
}

// Priority 2 with open order 105 gives 105 % 100 = 5, so 2 * 1000 + 5 * 10 = 2050, or 12050 on an
// overlay canvas. The highest camera window, priority 9 with order 99, gets 9990 and so stays
// below the overlay range.
int UIWnd::CalculateSortingOrder(int priority, int openOrder) const {
    const int o = openOrder < kOpenOrderWrap ? openOrder : openOrder % kOpenOrderWrap;
    return (IsOverlay() ? Const_OverlayOrderMask : 0) + priority * Const_PriorityOrderMask +
           o * Const_OpenOrderMask;
}

void UIWnd::SetDisplayOrder(int openOrder) {
    _openOrder = openOrder;
    _sortingOrder = CalculateSortingOrder(static_cast<int>(ShowPriority), openOrder);
    if (engine::Canvas* canvas = _canvas.Get()) canvas->SortingOrder = _sortingOrder;
    const int order = _sortingOrder;
    ForComponents([order](UIComponent& c) { c.SetSortingOrder(order); });
}

// Compares the stored orders, so it reflects the last SetDisplayOrder or SetPriority; equal orders
// give 0, and the sequence plays no part.
int UIWnd::CompareTo(const UIWnd& obj) const {
    return _sortingOrder < obj._sortingOrder ? -1 : (_sortingOrder > obj._sortingOrder ? 1 : 0);
}

void UIWnd::SetPriority(int priority) {
    if (priority == static_cast<int>(ShowPriority)) return;
    ShowPriority = static_cast<UIWndPriority>(priority);
    _sortingOrder = CalculateSortingOrder(priority, _openOrder);
    if (engine::Canvas* canvas = _canvas.Get()) canvas->SortingOrder = _sortingOrder;
    // Raised after the new order is stored, so a handler that reads GetSortingOrder gets the new
    // value. The open order is unchanged.
    Raise(UIWndEventType::PriorityChanged);
}

void UIWnd::RestorePriority() { SetPriority(_defaultShowPriority); }

// Only the HideByCustom reason is touched: if a covering window also hides this one, the object
// becomes active but its canvas stays off. Controls hear OnAppear or OnHide before the object
// itself is switched.
void UIWnd::SetActive(bool active) {
    engine::GameObject* go = GetGameObject();
    if (go->ActiveSelf() == active) return;
    if (active) {
        Appear(HideByCustom, true);
    } else {
        Hide(HideByCustom, true);
    }
    go->SetActive(active);
}

void UIWnd::Hide(int hideFlag, bool dispatchEvent) {
    if (IsAlwaysKeepVisible) return;
    _hideFlags |= hideFlag;
    // A second reason is only recorded: the window is already hidden, so handlers and controls are
    // not told again.
    if (_isHided || _hideFlags == 0) return;
    _isHided = true;
    if (engine::Canvas* canvas = _canvas.Get()) canvas->SetEnabled(false);
    SetRaycaster(false);
    if (dispatchEvent) Raise(UIWndEventType::VisibleChanged);
    ForComponents([](UIComponent& c) { c.OnHide(); });
}

void UIWnd::Appear(int hideFlag, bool dispatchEvent) {
    if (IsAlwaysKeepVisible) return;
    _hideFlags &= ~hideFlag;
    // With both reasons set the flags are 3; clearing HideByOtherForm leaves 1, so the window
    // stays hidden until HideByCustom is cleared too.
    if (_hideFlags != 0 || !_isHided) return;
    _isHided = false;
    if (engine::Canvas* canvas = _canvas.Get()) {
        canvas->SetEnabled(true);
        canvas->SortingOrder = _sortingOrder;
    }
    if (!IsDisableInput) SetRaycaster(true);
    // Raised on every return to view, while VisibleChanged depends on dispatchEvent.
    Raise(UIWndEventType::RevertToVisible);
    if (dispatchEvent) Raise(UIWndEventType::VisibleChanged);
    ForComponents([](UIComponent& c) { c.OnAppear(); });
}

// A canvas in camera mode without a live camera counts as overlay too, as does a missing canvas.
bool UIWnd::IsOverlay() const {
    const engine::Canvas* canvas = _canvas.Get();
    return canvas == nullptr || canvas->Mode == engine::RenderMode::ScreenSpaceOverlay ||
           canvas->WorldCamera.Get() == nullptr;
}

bool UIWnd::IsCanvasEnabled() const {
    const engine::Canvas* canvas = _canvas.Get();
    return canvas != nullptr && canvas->Enabled();
}

engine::Camera* UIWnd::GetCamera() const {
    const engine::Canvas* canvas = _canvas.Get();
    if (canvas == nullptr || canvas->Mode == engine::RenderMode::ScreenSpaceOverlay) return nullptr;
    return canvas->WorldCamera.Get();
}

engine::Vector2 UIWnd::GetReferenceResolution() const {
    const engine::CanvasScaler* scaler = _canvasScaler.Get();
    return scaler ? scaler->ReferenceResolution : engine::Vector2{};
}

// Matching width with a 720 reference on a 1080 screen, 150 pixels become 150 * 720 / 1080 = 100
// units. Without a scaler, or with a match value between the two constants, the value comes back
// unchanged.
float UIWnd::ChangeScreenValueToForm(float value) const {
    const engine::CanvasScaler* scaler = _canvasScaler.Get();
    if (scaler == nullptr) return value;
    if (scaler->MatchWidthOrHeight == kMatchWidth)
        return value * scaler->ReferenceResolution.x / static_cast<float>(engine::Camera::ScreenWidth());
    if (scaler->MatchWidthOrHeight == kMatchHeight)
        return value * scaler->ReferenceResolution.y / static_cast<float>(engine::Camera::ScreenHeight());
    return value;
}

// The inverse of ChangeScreenValueToForm: in the same case 100 units become 150 pixels.
float UIWnd::ChangeFormValueToScreen(float value) const {
    const engine::CanvasScaler* scaler = _canvasScaler.Get();
    if (scaler == nullptr) return value;
    if (scaler->MatchWidthOrHeight == kMatchWidth)
        return value * static_cast<float>(engine::Camera::ScreenWidth()) / scaler->ReferenceResolution.x;
    if (scaler->MatchWidthOrHeight == kMatchHeight)
        return value * static_cast<float>(engine::Camera::ScreenHeight()) / scaler->ReferenceResolution.y;
    return value;
}

}  // namespace ui
