#pragma once
// One item of a list (and the list's template): shows its selection, is placed at its
// element's rectangle, and listens to the pointer on its body to select its element.

#include <string>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "ui/list/st_rect.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class PrefabLink;
class Text;
}  // namespace engine

namespace ui {

class UIListView;

class UIListViewItem : public UIComponent {
public:
    engine::Ref<engine::GameObject> m_bodyObj;  // receives the pointer; the item itself when empty
    bool ApplyClickSelTween = false;
    bool m_autoAddUIEventScript = true;
    engine::Ref<engine::GameObject> m_selectFrontObj;
    std::string m_selectedSprite;
    engine::Ref<engine::Text> m_textObj;
    engine::Color m_selectTextColor = engine::Color::White();
    bool m_useSetActiveForDisplay = false;

    // Once: element links, default look and size, the pointer listener.
    void InitItem(UIWnd* form);
    void ChangeSelectDisplay(bool selected);
    void Enable(UIListView* list, int index, const std::string& name, const stRect& rect, bool selected);
    void Disable();
    void Close();
    void AdjustSortingOrder(int sortingOrder);
    engine::Vector2 GetDefaultSize() const { return m_defaultSize; }
    int Index() const { return m_index; }
    const stRect& Rect() const { return m_rect; }
    engine::PrefabLink* PLink() const { return _pLink.Get(); }
    bool IsShown() const { return _shown; }

private:
    void Show(bool shown);

    bool _itemInited = false;
    bool _shown = true;
    std::string m_defaultSprite;
    engine::Color m_defaultColor = engine::Color::White();
    engine::Color m_defaultTextColor = engine::Color::White();
    engine::Vector2 m_defaultSize;
    int m_index = -1;
    engine::Ref<engine::Image> m_image;
    stRect m_rect;
    engine::Ref<engine::CanvasGroup> m_canvasGroup;
    engine::Ref<UIListView> m_belongedListScript;
    engine::Ref<engine::PrefabLink> _pLink;
};

}  // namespace ui
