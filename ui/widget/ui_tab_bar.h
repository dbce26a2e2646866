#pragma once
// A row of tabs with one selection: static tabs authored in the window, or tabs made from a
// template for a list of names. Selecting reports (index, tag) to its listener.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class GameObject;
namespace prefab {
class Prefab;
}
}  // namespace engine

namespace ui {

class UITabItem;

class UITabBar : public UIComponent {
public:
    bool IsStaticMode = true;
    bool IsAwaysDispatch = false;
    std::function<void(int index, int tag)> OnSelectChanged;
    engine::Ref<engine::GameObject> _templateObj;

    int CurSellectedIndex() const { return _curSelectIdx; }
    void SetCurSellectedIndex(int index) { SelectByIndex(index, true, false); }
    int CurSellectedTag() const { return _curSelectTag; }
    void SetCurSellectedTag(int tag);

    void InitTabItems(const std::vector<std::string>& names, int defaultSelIndex);
    void ClearTabItems();
    // From a click (animated, with notification) or from code.
    void SelectByIndex(int index, bool notify, bool animated);
    int ItemCount() const { return static_cast<int>(_tabItemList.size()); }
    UITabItem* ItemAt(int index) const;

    void Initialize(UIWnd* form) override;
    void OnClose() override;

private:
    std::vector<engine::Ref<UITabItem>> _tabItemList;
    std::shared_ptr<engine::prefab::Prefab> _templatePrefab;
    int _curSelectIdx = -1;
    int _curSelectTag = -1;
};

}  // namespace ui
