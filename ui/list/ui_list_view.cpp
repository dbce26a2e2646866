#include "ui/list/ui_list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/input/scroll_rect.h"
#include "engine/prefab/prefab.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/tween/tweens.h"
#include "framework/base/lum_log.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

namespace {
// Tolerance for positions and sizes in UpdateScrollEnable, so float residue does not count as
// overflow or displacement.
constexpr float kAtOrigin = 0.001f;
const engine::Vector2 kTopLeft{0, 1};
}  // namespace

void UIListView::Initialize(UIWnd* form) {
    UIComponent::Initialize(form);
    InitListView(form);
}

// Works once, whether called directly or through Initialize. SetElementAmount comes last because
// it needs the measured area, the content and the template's default size.
void UIListView::InitListView(UIWnd* form) {
    if (_inited) return;
    _inited = true;
    UIComponent::Initialize(form);
    m_selectedElementIndex = m_lastSelectedElementIndex = -1;

    engine::GameObject* go = GetGameObject();
    _scrollRect = go->GetComponentInChildren<engine::ScrollRect>(true);
    if (engine::ScrollRect* scroll = _scrollRect.Get()) {
        // Scrolling starts switched off; UpdateScrollEnable turns it on once the content proves
        // larger than the area.
        scroll->SetEnabled(false);
        _scrollArea = scroll->GetComponent<engine::RectTransform>();
        _content = scroll->Content;
        const bool vertical = IsVerticalKind();
        scroll->Vertical = vertical && !m_forbidScroll;
        scroll->Horizontal = !vertical && !m_forbidScroll;
    } else {
        _scrollArea = go->GetComponent<engine::RectTransform>();
    }
    if (engine::RectTransform* area = _scrollArea.Get()) m_scrollAreaSize = area->Size();

    if (auto* item = go->GetComponentInChildren<UIListViewItem>(true)) {
        item->InitItem(form);
        engine::GameObject* tpl = item->GetGameObject();
        m_elementTemplate = tpl;
        m_elementName = tpl->Name();
        m_elementDefaultSize = item->GetDefaultSize();
        tpl->SetName(m_elementName + "_Template");
        item->Disable();
        // Without a content from the ScrollRect, the template's parent serves as one.
        if (!_content)
            _content = tpl->Parent() ? tpl->Parent()->GetComponent<engine::RectTransform>() : nullptr;
        // Items are made from the template as it stands now, hidden until they are enabled.
        _templatePrefab =
            engine::prefab::Prefab::FromJson(engine::prefab::Prefab::Serialize(tpl), m_elementName);
    } else {
        fw::LumLog::LogE("UIListView : no item template under " + go->Name());
    }

    if (engine::RectTransform* content = _content.Get()) {
        // With pivot and anchors at the top-left corner, the anchored position is directly the
        // scroll offset that IsRectInScrollArea adds to a rectangle.
        content->SetPivot(kTopLeft);
        content->SetAnchors(kTopLeft, kTopLeft);
        content->SetAnchoredPosition({0, 0});
        content->GetTransform()->SetLocalEulerAngles({0, 0, 0});
        content->GetTransform()->SetLocalScale({1, 1, 1});
    }
    if (engine::GameObject* extra = m_extraContent.Get()) {
        // The extra block uses the same corner-based coordinates as the items, so Layout can place
        // it with its running offset.
        if (_content) extra->SetParent(_content->GetGameObject(), false);
        if (auto* rt = extra->GetComponent<engine::RectTransform>()) {
            rt->SetAnchors(kTopLeft, kTopLeft);
            rt->SetPivot(kTopLeft);
            rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, m_elementDefaultSize.x);
        }
        extra->SetActive(false);
    }
    SetElementAmount(m_elementAmount);
}

void UIListView::SetElementAmount(int amount) {
    m_elementsSize.reset();
    SetElementAmount(amount, {});
}

// Rebuilds the whole list. sizes must be empty or hold one entry per element; on a mismatch the
// call logs and returns with the old list untouched.
void UIListView::SetElementAmount(int amount, const std::vector<engine::Vector2>& sizes) {
    amount = std::max(amount, 0);
    if (!sizes.empty() && static_cast<int>(sizes.size()) != amount) {
        fw::LumLog::LogE("List element amount is not equal to the count of elementsSize!!!");
        return;
    }
    // Live items are pooled without being hidden, because CreateItem is about to take them back;
    // the leftovers are disabled after the loop.
    RecycleElement(false);
    _amount = amount;
    if (!sizes.empty()) {
        m_elementsSize = sizes;
    } else {
        m_elementsSize.reset();
    }
    // Must precede the loop: Layout may also change the area size and content position that the
    // visibility test reads.
    Layout();
    _liveOfElement.assign(static_cast<size_t>(amount), -1);
    for (int i = 0; i < amount; ++i) {
        const stRect& r = m_elementsRect[static_cast<size_t>(i)];
        if (!m_useOptimized || IsRectInScrollArea(r)) CreateItem(i, r);
    }
    for (UIListViewItem* pooled : m_unUsedElementScripts) pooled->Disable();
    if (engine::GameObject* tips = m_ZeroTipsObj.Get()) tips->SetActive(amount == 0);
    if (m_showIntoAni) SetIntoAni(m_intoAniType, m_intoAniTime, m_intoAniCDTime, m_intoAniItemCount);
}

// Walks a running offset through the elements, y going down into negative numbers. In a vertical
// list with heights 100 and 50, spacing 10 and no layout offset, the tops are 0 and -110 and the
// elements take 160 in height.
void UIListView::Layout() {
    m_elementsRect.assign(static_cast<size_t>(_amount), stRect{});
    const bool vertical = IsVerticalKind();
    engine::Vector2 offset{vertical ? 0.0f : m_elementLayoutOffset, vertical ? -m_elementLayoutOffset : 0.0f};
    engine::Vector2 size;
    const bool hasSizes = m_elementsSize.has_value();
    for (int i = 0; i < _amount; ++i) {
        const engine::Vector2 own =
            hasSizes ? (*m_elementsSize)[static_cast<size_t>(i)] : m_elementDefaultSize;
        // Own sizes count along the scroll direction only: widths in a Horizontal list, heights in
        // a Vertical one. Grids use the default size for both. The cast drops fractions.
        const int w = static_cast<int>(
            hasSizes && m_listType == UIListViewType::Horizontal ? own.x : m_elementDefaultSize.x);
        const int h = static_cast<int>(
            hasSizes && m_listType == UIListViewType::Vertical ? own.y : m_elementDefaultSize.y);
        stRect& r = m_elementsRect[static_cast<size_t>(i)];
        r.m_width = w;
        r.m_height = h;
        r.m_left = static_cast<int>(offset.x);
        r.m_top = static_cast<int>(offset.y);
        r.m_right = r.m_left + w;
        r.m_bottom = r.m_top - h;
        r.m_center = {static_cast<float>(r.m_left) + w / 2.0f, static_cast<float>(r.m_top) - h / 2.0f};
        size.x = std::max(size.x, static_cast<float>(r.m_right));
        size.y = std::max(size.y, static_cast<float>(h - r.m_top));
        switch (m_listType) {
            case UIListViewType::Vertical:
                offset.y -= m_elementSpacing.y + h;
                break;
            case UIListViewType::Horizontal:
                offset.x += m_elementSpacing.x + w;
                break;
            case UIListViewType::VerticalGrid:
                offset.x += m_elementSpacing.x + w;
                // Wraps when the next cell would not fit. In an area 320 wide, with cells of 100
                // and spacing 10, the third cell ends at exactly 320 and stays; the fourth starts
                // a new row.
                if (offset.x + w > m_scrollAreaSize.x) {
                    offset.x = 0;
                    offset.y -= m_elementSpacing.y + h;
                }
                break;
            case UIListViewType::HorizontalGrid:
                offset.y -= m_elementSpacing.y + h;
                if (h - offset.y > m_scrollAreaSize.y) {
                    offset.y = 0;
                    offset.x += m_elementSpacing.x + w;
                }
                break;
        }
    }
    if (engine::GameObject* extra = m_extraContent.Get()) {
        if (_amount > 0) {
            auto* rt = extra->GetComponent<engine::RectTransform>();
            // offset is where the next element would have gone, so the extra block takes that
            // place.
            if (rt) rt->SetAnchoredPosition(offset);
            extra->SetActive(true);
            const engine::Vector2 extraSize = rt ? rt->Size() : engine::Vector2{};
            if (vertical) {
                size.y += extraSize.y + m_elementSpacing.y;
            } else {
                size.x += extraSize.x + m_elementSpacing.x;
            }
        } else {
            extra->SetActive(false);
        }
    }
    ResizeContent(size, false);
}

// Takes an item from the pool if possible, otherwise from the template prefab. When it returns
// null, _liveOfElement keeps -1, so an optimized list tries again on the next Update.
UIListViewItem* UIListView::CreateItem(int index, const stRect& rect) {
    UIListViewItem* item = nullptr;
    if (!m_unUsedElementScripts.empty()) {
        item = m_unUsedElementScripts.back();
        m_unUsedElementScripts.pop_back();
    } else if (_templatePrefab && _content) {
        engine::GameObject* go = _templatePrefab->Instantiate(_content->GetGameObject(), true);
        if (go == nullptr) return nullptr;
        go->GetTransform()->SetLocalScale({1, 1, 1});
        item = go->GetComponent<UIListViewItem>();
        if (item == nullptr) return nullptr;
        item->InitItem(BelongedForm.Get());
        InitializeComponent(go);
    } else {
        return nullptr;
    }
    item->Enable(this, index, m_elementName + "_" + std::to_string(index), rect,
                 index == m_selectedElementIndex);
    _liveOfElement[static_cast<size_t>(index)] = static_cast<int>(m_elementScripts.size());
    m_elementScripts.push_back(item);
    // Called for reused items as well, so the handler must overwrite whatever the item showed for
    // its former element.
    if (OnEnableItemHandler) OnEnableItemHandler(item);
    return item;
}

// Repairs _liveOfElement for both the item leaving and the one taking its slot. Pass hide as false
// only if the caller reuses or disables the item itself.
void UIListView::PoolItem(size_t liveIndex, bool hide) {
    UIListViewItem* item = m_elementScripts[liveIndex];
    const int element = item->Index();
    if (element >= 0 && element < static_cast<int>(_liveOfElement.size()))
        _liveOfElement[static_cast<size_t>(element)] = -1;
    // Swap with the last so pooling costs the same wherever the item sits.
    const size_t last = m_elementScripts.size() - 1;
    // With elements 0 to 3 live in slots 0 to 3, pooling slot 1 puts element 3 there and
    // _liveOfElement[3] becomes 1. Slot order then no longer follows element order.
    if (liveIndex != last) {
        m_elementScripts[liveIndex] = m_elementScripts[last];
        const int moved = m_elementScripts[liveIndex]->Index();
        if (moved >= 0 && moved < static_cast<int>(_liveOfElement.size()))
            _liveOfElement[static_cast<size_t>(moved)] = static_cast<int>(liveIndex);
    }
    m_elementScripts.pop_back();
    if (hide) item->Disable();
    m_unUsedElementScripts.push_back(item);
}

// Empties from the back, so no swap is needed and the item from slot 0 is pooled last. CreateItem
// takes the last one first, so a refresh hands items out in their former slot order.
void UIListView::RecycleElement(bool disableElement) {
    while (!m_elementScripts.empty()) PoolItem(m_elementScripts.size() - 1, disableElement);
}

// The pointer leads into m_elementsRect and holds only until the next Layout.
const stRect* UIListView::ElementRect(int index) const {
    return index >= 0 && index < static_cast<int>(m_elementsRect.size())
               ? &m_elementsRect[static_cast<size_t>(index)]
               : nullptr;
}

// Null means a bad index or an element without a live item, which is normal for one scrolled out
// of an optimized list.
UIListViewItem* UIListView::GetElemenet(int index) const {
    if (index < 0 || index >= _amount) return nullptr;
    if (m_useOptimized) {
        if (index >= static_cast<int>(_liveOfElement.size())) return nullptr;
        const int slot = _liveOfElement[static_cast<size_t>(index)];
        return slot >= 0 ? m_elementScripts[static_cast<size_t>(slot)] : nullptr;
    }
    // Without m_useOptimized, items are created in index order and pooled only all together, so
    // slot and index agree.
    return index < static_cast<int>(m_elementScripts.size()) ? m_elementScripts[static_cast<size_t>(index)]
                                                             : nullptr;
}

engine::Vector2 UIListView::ContentPosition() const {
    const engine::RectTransform* content = _content.Get();
    return content ? content->AnchoredPosition() : engine::Vector2{};
}

void UIListView::SetContentPosition(engine::Vector2 p) {
    if (engine::RectTransform* content = _content.Get()) content->SetAnchoredPosition(p);
}

// The area's top-left corner is the origin here, and touching an edge counts as inside. With an
// area 400 high, a row at m_top -500 is outside at p.y 0 and comes inside at p.y 100.
bool UIListView::IsRectInScrollArea(const stRect& rect) const {
    const engine::Vector2 p = ContentPosition();
    if (p.x + rect.m_left + rect.m_width < 0) return false;
    if (p.x + rect.m_left > m_scrollAreaSize.x) return false;
    if (p.y + rect.m_top - rect.m_height > 0) return false;
    if (p.y + rect.m_top < -m_scrollAreaSize.y) return false;
    return true;
}

bool UIListView::IsElementInScrollArea(int index) const {
    const stRect* r = ElementRect(index);
    return r != nullptr && IsRectInScrollArea(*r);
}

void UIListView::ResizeContent(engine::Vector2 size, bool resetPosition) {
    _centerShift = {};
    if (m_autoAdjustScrollAreaSize) {
        const engine::Vector2 fitted{std::min(size.x, m_scrollRectAreaMaxSize.x),
                                     std::min(size.y, m_scrollRectAreaMaxSize.y)};
        if (fitted != m_scrollAreaSize) {
            const engine::Vector2 diff = fitted - m_scrollAreaSize;
            if (engine::RectTransform* area = _scrollArea.Get()) {
                area->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, fitted.x);
                area->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, fitted.y);
            }
            auto* own = GetComponent<engine::RectTransform>();
            if (own && own != _scrollArea.Get() && own->AnchorMin() == own->AnchorMax())
                own->SetSizeDelta(own->SizeDelta() + diff);
            m_scrollAreaSize = fitted;
        }
    } else if (m_autoCenteredElements) {
        // Short lists sit in the middle of their area instead of at its start. The content ends
        // at the last element's edge, without a spacing after it, so the margins left and right
        // (or above and below) come out equal. A grid is centred by the whole columns its area
        // holds, so the elements of a short row stay under their columns.
        const bool narrower = size.x < m_scrollAreaSize.x;
        if (m_listType == UIListViewType::VerticalGrid && narrower) {
            if (!m_elementsRect.empty()) {
                const float column = static_cast<float>(m_elementsRect.front().m_width) + m_elementSpacing.x;
                while (column > 0 && size.x + column <= m_scrollAreaSize.x) size.x += column;
            }
            _centerShift.x = (m_scrollAreaSize.x - size.x) / 2;
        } else if (m_listType == UIListViewType::Horizontal && narrower) {
            _centerShift.x = (m_scrollAreaSize.x - size.x) / 2;
        } else if (m_listType == UIListViewType::Vertical && size.y < m_scrollAreaSize.y) {
            _centerShift.y = -(m_scrollAreaSize.y - size.y) / 2;
        }
    }
    size.x = std::max(size.x, m_scrollAreaSize.x);
    size.y = std::max(size.y, m_scrollAreaSize.y);
    m_contentSize = size;
    if (engine::RectTransform* content = _content.Get()) content->SetSizeDelta(size);
    if (resetPosition || _centerShift != engine::Vector2{}) SetContentPosition(_centerShift);
}

// An index without an element, such as -1, clears the selection. Only the index is remembered, and
// CreateItem shows it when the item appears later. The handler gets null for an element that has
// no live item.
void UIListView::SelectElement(int index, bool isDispatchSelectedChangeEvent) {
    m_lastSelectedElementIndex = m_selectedElementIndex;
    m_selectedElementIndex = index;
    bool report = false;
    if (m_lastSelectedElementIndex != m_selectedElementIndex) {
        if (UIListViewItem* last = GetElemenet(m_lastSelectedElementIndex)) last->ChangeSelectDisplay(false);
        if (UIListViewItem* now = GetElemenet(m_selectedElementIndex)) now->ChangeSelectDisplay(true);
        report = isDispatchSelectedChangeEvent;
    } else {
        report = m_alwaysDispatchSelectedChangeEvent;
    }
    if (report && SelectedChangedHandler)
        SelectedChangedHandler(GetElemenet(m_selectedElementIndex), GetElemenet(m_lastSelectedElementIndex));
}

void UIListView::ResetContentPosition() {
    // A running move would otherwise overwrite the position on its next step.
    _moveTween.Kill();
    SetContentPosition({0, 0});
}

// Uses the smallest shift that brings the element into view. With an area 400 high and p.y 0, a
// row at m_top -500 that is 100 high ends at -600, so the content moves up by 200.
void UIListView::MoveElementInScrollArea(int index, bool moveImmediately) {
    const stRect* r = ElementRect(index);
    if (r == nullptr) return;
    const engine::Vector2 p = ContentPosition();
    engine::Vector2 shift;
    if (p.x + r->m_left < 0) {
        shift.x = -(p.x + r->m_left);
    } else if (p.x + r->m_left + r->m_width > m_scrollAreaSize.x) {
        shift.x = m_scrollAreaSize.x - (p.x + r->m_left + r->m_width);
    }
    if (p.y + r->m_top > 0) {
        shift.y = -(p.y + r->m_top);
    } else if (p.y + r->m_top - r->m_height < -m_scrollAreaSize.y) {
        shift.y = -m_scrollAreaSize.y - (p.y + r->m_top - r->m_height);
    }
    const engine::Vector2 target = p + shift;
    _moveTween.Kill();
    if (moveImmediately || !_content) {
        SetContentPosition(target);
        return;
    }
    engine::RectTransform* content = _content.Get();
    // The tween may outlive the content, so its callbacks test a Ref instead of holding the raw
    // pointer.
    engine::Ref<engine::RectTransform> ref(content);
    _moveTween = engine::Tweens::To(
        [ref] { return ref ? engine::Vector3(ref->AnchoredPosition()) : engine::Vector3{}; },
        [ref](engine::Vector3 v) {
            if (ref) ref->SetAnchoredPosition(v.ToVector2());
        },
        engine::Vector3(target), m_fSpeed);
    engine::Tweens::SetTarget(_moveTween, content->GetGameObject());
}

void UIListView::ShowExtraContent() {
    if (engine::GameObject* extra = m_extraContent.Get()) extra->SetActive(true);
}

void UIListView::HideExtraContent() {
    if (engine::GameObject* extra = m_extraContent.Get()) extra->SetActive(false);
}

// Places live items one list size away from their rest position and moves them back, staggered.
// Returns how many were animated.
int UIListView::SetIntoAni(UIListViewIntoAniType type, float moveTime, float cdTime, int aniItemCount) {
    // The earlier entrance ends first, since rest positions are read from where the items stand
    // now.
    m_intoAniSequence.Kill(true);
    const int live = static_cast<int>(m_elementScripts.size());
    const int n = aniItemCount > 0 ? aniItemCount : live;
    auto* own = GetComponent<engine::RectTransform>();
    const engine::Vector2 listSize = own ? own->Size() : m_scrollAreaSize;
    engine::Vector3 from;
    switch (type) {
        case UIListViewIntoAniType::Top2Bottom:
            from = {0, listSize.y, 0};
            break;
        case UIListViewIntoAniType::Bottom2Top:
            from = {0, -listSize.y, 0};
            break;
        case UIListViewIntoAniType::Left2Right:
            from = {-listSize.x, 0, 0};
            break;
        case UIListViewIntoAniType::Right2Left:
            from = {listSize.x, 0, 0};
            break;
        case UIListViewIntoAniType::None:
            break;
    }
    m_intoAniSequence = engine::Tweens::Sequence();
    int animated = 0;
    for (UIListViewItem* item : m_elementScripts) {
        const int i = item->Index();
        if (i < 0 || i > n) continue;
        engine::GameObject* go = item->GetGameObject();
        const engine::Vector3 rest = go->GetTransform()->LocalPosition();
        go->GetTransform()->SetLocalPosition(rest + from);
        auto move = engine::Tweens::LocalMove(go, rest, moveTime);
        move.SetEase(engine::Ease::OutBack);
        // The delay follows the element index, because pooling shuffles the slots. With cdTime
        // 0.05, element 2 starts at 0.1.
        m_intoAniSequence.Insert(static_cast<float>(i) * cdTime, move);
        ++animated;
    }
    return animated;
}

void UIListView::UpdateScrollEnable() {
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr || m_scrollExternal) return;
    const bool larger =
        m_contentSize.x > m_scrollAreaSize.x + kAtOrigin || m_contentSize.y > m_scrollAreaSize.y + kAtOrigin;
    const engine::Vector2 p = ContentPosition();
    if (larger) {
        if (!scroll->Enabled()) scroll->SetEnabled(true);
    } else if (std::fabs(p.x) < kAtOrigin && std::fabs(p.y) < kAtOrigin) {
        // Waits until the content is back at the origin; disabling earlier could leave it stuck
        // off its start.
        if (scroll->Enabled()) scroll->SetEnabled(false);
    }
}

void UIListView::Update() {
    if (UIWnd* form = BelongedForm.Get(); form && form->IsClosed()) return;
    if (!_inited) return;
    if (m_useOptimized) {
        // Goes backwards because PoolItem fills slot i with the last item, which has already been
        // checked by then.
        for (size_t i = m_elementScripts.size(); i-- > 0;) {
            if (!IsRectInScrollArea(m_elementScripts[i]->Rect())) PoolItem(i, true);
        }
        for (int e = 0; e < _amount; ++e) {
            if (_liveOfElement[static_cast<size_t>(e)] >= 0) continue;
            const stRect& r = m_elementsRect[static_cast<size_t>(e)];
            if (IsRectInScrollArea(r)) CreateItem(e, r);
        }
    }
    UpdateScrollEnable();
    const engine::Vector2 p = ContentPosition();
    if (p != m_lastContentPosition) {
        m_lastContentPosition = p;
        if (IsVerticalKind()) {
            const float range = m_contentSize.y - m_scrollAreaSize.y;
            // 0 at the top and 1 at the bottom: content of 1000 in an area of 400 at p.y 300 gives
            // 0.5. A zero range gives 0 instead of dividing.
            m_scrollValue = {0, range != 0 ? p.y / range : 0};
        } else {
            const float range = m_contentSize.x - m_scrollAreaSize.x;
            m_scrollValue = {range != 0 ? p.x / range : 0, 0};
        }
        if (ScrollChangedHandler) ScrollChangedHandler();
    }
}

void UIListView::OnClose() {
    for (UIListViewItem* item : m_elementScripts) item->Close();
    // Pooled items are hidden but still exist, so they are closed too.
    for (UIListViewItem* item : m_unUsedElementScripts) item->Close();
}

void UIListView::SetSortingOrder(int sortingOrder) {
    for (UIListViewItem* item : m_elementScripts) item->AdjustSortingOrder(sortingOrder);
}

void UIListView::OnDestroy() {
    m_intoAniSequence.Kill();
    _moveTween.Kill();
    // Drops the pointers only; the lists do not own the item objects.
    m_elementScripts.clear();
    m_unUsedElementScripts.clear();
}

}  // namespace ui
