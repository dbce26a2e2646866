#pragma once
// A window's scrollable list or grid of items made from one template item. The window sets
// the number of elements (and optionally each one's size) and fills an item whenever the list
// enables it. In the optimised mode only items that meet the visible scroll area exist; the
// others wait in a pool and are reused as elements scroll in. The list also keeps one
// selection, reports selection and scroll changes, scrolls an element into view, centres
// short lists, can fit its own size to its content and plays an entry animation.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/tween/tween.h"
#include "ui/list/st_rect.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
namespace prefab {
class Prefab;
}
}  // namespace engine

namespace ui {

class UIListViewItem;

enum class UIListViewType : int { Vertical = 0, Horizontal = 1, VerticalGrid = 2, HorizontalGrid = 3 };
enum class UIListViewIntoAniType : int {
    None = 0,
    Top2Bottom = 1,
    Bottom2Top = 2,
    Left2Right = 3,
    Right2Left = 4
};

class UIListView : public UIComponent {
public:
    UIListViewType m_listType = UIListViewType::Vertical;
    bool m_forbidScroll = false;
    bool m_useOptimized = false;
    int m_elementAmount = 0;
    engine::Vector2 m_elementSpacing;
    float m_elementLayoutOffset = 0;
    bool m_autoCenteredElements = false;
    bool m_autoAdjustScrollAreaSize = false;
    engine::Vector2 m_scrollRectAreaMaxSize{100, 100};
    engine::Ref<engine::GameObject> m_ZeroTipsObj;
    engine::Ref<engine::GameObject> m_extraContent;
    bool m_scrollExternal = false;
    bool m_alwaysDispatchSelectedChangeEvent = false;
    bool m_showIntoAni = false;
    UIListViewIntoAniType m_intoAniType = UIListViewIntoAniType::None;
    float m_intoAniTime = 0.3f;
    float m_intoAniCDTime = 0.05f;
    int m_intoAniItemCount = 0;
    float m_fSpeed = 0.2f;

    std::function<void(UIListViewItem* selected, UIListViewItem* last)> SelectedChangedHandler;
    std::function<void()> ScrollChangedHandler;
    std::function<void(UIListViewItem* item)> OnEnableItemHandler;

    // Sets the list up once (scroll area, template, content); the window does this when it
    // initialises its controls, a list used on its own calls it with no window.
    void InitListView(UIWnd* form);
    void Initialize(UIWnd* form) override;
    void OnClose() override;
    void SetSortingOrder(int sortingOrder) override;

    void SetElementAmount(int amount);
    void SetElementAmount(int amount, const std::vector<engine::Vector2>& sizes);
    void SelectElement(int index, bool isDispatchSelectedChangeEvent);
    UIListViewItem* GetElemenet(int index) const;
    int GetElementAmount() const { return _amount; }
    UIListViewItem* GetSelectedElement() const { return GetElemenet(m_selectedElementIndex); }
    UIListViewItem* GetLastSelectedElement() const { return GetElemenet(m_lastSelectedElementIndex); }
    int GetSelectedIndex() const { return m_selectedElementIndex; }
    int GetLastSelectedIndex() const { return m_lastSelectedElementIndex; }
    bool IsSelectedIndex(int index) const { return index == m_selectedElementIndex; }
    bool IsElementInScrollArea(int index) const;
    bool IsRectInScrollArea(const stRect& rect) const;
    engine::Vector2 GetScrollValue() const { return m_scrollValue; }
    void ResetContentPosition();
    void MoveElementInScrollArea(int index, bool moveImmediately);
    void ShowExtraContent();
    void HideExtraContent();
    // Returns how many items it animates.
    int SetIntoAni(UIListViewIntoAniType type, float moveTime, float cdTime, int aniItemCount);
    void RecycleElement(bool disableElement);
    void ResizeContent(engine::Vector2 size, bool resetPosition);

    engine::ScrollRect* GetScrollRect() const { return _scrollRect.Get(); }
    engine::RectTransform* GetContent() const { return _content.Get(); }
    engine::Vector2 GetContentSize() const { return m_contentSize; }
    engine::Vector2 GetScrollAreaSize() const { return m_scrollAreaSize; }
    const std::vector<UIListViewItem*>& LiveItems() const { return m_elementScripts; }
    int PooledCount() const { return static_cast<int>(m_unUsedElementScripts.size()); }
    // Every item object the list has made (live and pooled).
    int ItemObjectCount() const {
        return static_cast<int>(m_elementScripts.size() + m_unUsedElementScripts.size());
    }
    const stRect* ElementRect(int index) const;

    void Update() override;
    void OnDestroy() override;

private:
    bool IsVerticalKind() const {
        return m_listType == UIListViewType::Vertical || m_listType == UIListViewType::VerticalGrid;
    }
    void Layout();
    UIListViewItem* CreateItem(int index, const stRect& rect);
    void PoolItem(size_t liveIndex, bool hide);
    engine::Vector2 ContentPosition() const;
    void SetContentPosition(engine::Vector2 p);
    void UpdateScrollEnable();
    void ApplyCentering();

    bool _inited = false;
    int _amount = 0;
    int m_selectedElementIndex = -1;
    int m_lastSelectedElementIndex = -1;
    std::vector<UIListViewItem*> m_elementScripts;
    std::vector<UIListViewItem*> m_unUsedElementScripts;
    engine::Ref<engine::GameObject> m_elementTemplate;
    std::shared_ptr<engine::prefab::Prefab> _templatePrefab;
    std::string m_elementName;
    engine::Vector2 m_elementDefaultSize;
    std::optional<std::vector<engine::Vector2>> m_elementsSize;
    std::vector<stRect> m_elementsRect;
    std::vector<int> _liveOfElement;  // optimised mode: element -> slot in m_elementScripts, or -1
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::RectTransform> _scrollArea;
    engine::Vector2 m_scrollAreaSize;
    engine::Ref<engine::RectTransform> _content;
    engine::Vector2 m_contentSize;
    engine::Vector2 m_scrollValue;
    engine::Vector2 m_lastContentPosition;
    engine::Vector2 _centerShift;
    engine::TweenHandle m_intoAniSequence;
    engine::TweenHandle _moveTween;
};

}  // namespace ui
