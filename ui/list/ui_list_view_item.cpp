/*
 * Turns one item object into a reusable slot that can stand for different elements of a list.
 * InitItem has to run first, since it records the default sprite, colours and size and finds or
 * adds the components the other methods use. Each Enable then binds the item to an element, shows
 * it, informs its components, places it and sets its selection look. Disable only hides it, so the
 * old binding stays until the next Enable.
 */
#include "ui/list/ui_list_view_item.h"

#include <vector>

#include "engine/prefab/prefab_link.h"
#include "engine/render/canvas_group.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/rect_transform.h"
#include "ui/list/ui_list_view.h"
#include "ui/widget/ui_event_listener.h"

namespace ui {

void UIListViewItem::InitItem(UIWnd* form) {
    if (_itemInited) return;
    _itemInited = true;
    engine::GameObject* go = GetGameObject();
    _pLink = go->GetComponent<engine::PrefabLink>();
    m_image = go->GetComponent<engine::Image>();
    if (engine::Image* img = m_image.Get()) {
        m_defaultSprite = img->SpriteKey();
        m_defaultColor = img->GetColor();
    }
    if (engine::Text* t = m_textObj.Get()) m_defaultTextColor = t->GetColor();
    if (m_autoAddUIEventScript) {
        engine::GameObject* body = m_bodyObj ? m_bodyObj.Get() : go;
        auto* listener = body->GetComponent<UIEventListener>();
        if (listener == nullptr) listener = body->AddComponent<UIEventListener>();
        listener->Initialize(form);
        listener->ApplyClickTween = ApplyClickSelTween;
    }
    if (!m_useSetActiveForDisplay) {
        m_canvasGroup = go->GetComponent<engine::CanvasGroup>();
        if (!m_canvasGroup) m_canvasGroup = go->AddComponent<engine::CanvasGroup>();
    }
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (rt == nullptr) rt = go->AddComponent<engine::RectTransform>();
    // The size is read before the anchors change, since under stretched anchors it depends on the
    // parent. With both anchors at one point the size delta is the size itself.
    m_defaultSize = rt->Size();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta(m_defaultSize);
    GetTransform()->SetLocalEulerAngles({0, 0, 0});
    GetTransform()->SetLocalScale({1, 1, 1});
}

void UIListViewItem::Show(bool shown) {
    _shown = shown;
    if (m_useSetActiveForDisplay) {
        GetGameObject()->SetActive(shown);
    } else if (engine::CanvasGroup* g = m_canvasGroup.Get()) {
        // The object stays active here; it only turns invisible and lets the pointer through.
        g->Alpha = shown ? 1.0f : 0.0f;
        g->BlocksRaycasts = shown;
    }
}

void UIListViewItem::ChangeSelectDisplay(bool selected) {
    if (engine::Image* img = m_image.Get(); img && !m_selectedSprite.empty()) {
        if (selected) {
            img->SetSpriteKey(m_selectedSprite);
            // The selected sprite shows at full opacity even when the default colour is
            // transparent, e.g. an item with alpha 0 until it is selected.
            engine::Color c = m_defaultColor;
            c.a = 1.0f;
            img->SetColor(c);
        } else {
            img->SetSpriteKey(m_defaultSprite);
            img->SetColor(m_defaultColor);
        }
    }
    if (engine::GameObject* front = m_selectFrontObj.Get()) front->SetActive(selected);
    if (engine::Text* t = m_textObj.Get()) t->SetColor(selected ? m_selectTextColor : m_defaultTextColor);
}

void UIListViewItem::Enable(UIListView* list, int index, const std::string& name, const stRect& rect,
                            bool selected) {
    m_belongedListScript = list;
    m_index = index;
    m_rect = rect;
    GetGameObject()->SetName(name);
    Show(true);
    // Gathered on every call, so components added since the last Enable get the new index too, and
    // get it before their OnAppear runs.
    std::vector<UIComponent*> parts;
    GetGameObject()->GetComponentsInChildren(parts, true);
    for (UIComponent* c : parts) {
        c->SetBelongedList(list, index);
        c->OnAppear();
    }
    // InitItem put anchors and pivot at the top left, so the position is that of the item's top
    // left corner: left 110 and width 100 cover 110 to 210 from the parent's left edge.
    if (auto* rt = GetGameObject()->GetComponent<engine::RectTransform>()) {
        rt->SetSizeDelta({static_cast<float>(rect.m_width), static_cast<float>(rect.m_height)});
        rt->SetAnchoredPosition({static_cast<float>(rect.m_left), static_cast<float>(rect.m_top)});
    }
    ChangeSelectDisplay(selected);
}

void UIListViewItem::Disable() { Show(false); }

void UIListViewItem::Close() {
    std::vector<UIComponent*> parts;
    GetGameObject()->GetComponentsInChildren(parts, true);
    for (UIComponent* c : parts) c->OnClose();
}

void UIListViewItem::AdjustSortingOrder(int sortingOrder) {
    std::vector<UIComponent*> parts;
    GetGameObject()->GetComponentsInChildren(parts, true);
    for (UIComponent* c : parts) c->SetSortingOrder(sortingOrder);
}

}  // namespace ui
