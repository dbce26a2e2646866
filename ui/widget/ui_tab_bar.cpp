/*
 * Runs a row of tabs in which at most one is selected. The tabs are either children found at
 * Initialize or copies of a template made by InitTabItems, and each is bound with its list
 * position as its index. Clicks and code both end in SelectByIndex, which switches the looks,
 * stores index and tag, and then tells the listener.
 */
#include "ui/widget/ui_tab_bar.h"

#include "engine/prefab/prefab.h"
#include "engine/scene/game_object.h"
#include "framework/base/lum_log.h"
#include "ui/widget/ui_tab_item.h"

namespace ui {

void UITabBar::Initialize(UIWnd* form) {
    if (_isInited) return;
    UIComponent::Initialize(form);
    engine::GameObject* tpl = _templateObj.Get();
    if (tpl != nullptr) tpl->SetActive(false);
    _tabItemList.clear();
    if (IsStaticMode) {
        engine::GameObject* go = GetGameObject();
        for (int i = 0; i < go->ChildCount(); ++i) {
            engine::GameObject* child = go->GetChild(i);
            // The template may be a child of the bar itself and must not count as a tab.
            if (child == tpl) continue;
            if (auto* item = child->GetComponent<UITabItem>()) _tabItemList.emplace_back(item);
        }
    }
    for (size_t i = 0; i < _tabItemList.size(); ++i) _tabItemList[i]->Bind(this, static_cast<int>(i));
    _curSelectIdx = _curSelectTag = -1;
}

UITabItem* UITabBar::ItemAt(int index) const {
    return index >= 0 && index < ItemCount() ? _tabItemList[static_cast<size_t>(index)].Get() : nullptr;
}

void UITabBar::InitTabItems(const std::vector<std::string>& names, int defaultSelIndex) {
    engine::GameObject* tpl = _templateObj.Get();
    if (tpl == nullptr || tpl->GetComponent<UITabItem>() == nullptr) {
        fw::LumLog::LogE("UITabBar InitTabItems Template Error");
        return;
    }
    ClearTabItems();
    // The template is captured once and reused, so changes made to it after the first call do not
    // reach later tabs.
    if (!_templatePrefab)
        _templatePrefab =
            engine::prefab::Prefab::FromJson(engine::prefab::Prefab::Serialize(tpl), tpl->Name());
    for (const std::string& name : names) {
        engine::GameObject* go = _templatePrefab->Instantiate(GetGameObject(), true);
        if (go == nullptr) continue;
        go->GetTransform()->SetLocalScale({1, 1, 1});
        go->GetTransform()->SetLocalPosition({0, 0, 0});
        go->SetActive(true);
        InitializeComponent(go);
        auto* item = go->GetComponent<UITabItem>();
        // The list size before the append is the new index: the first tab gets 0, the next 1.
        item->Bind(this, static_cast<int>(_tabItemList.size()));
        item->SetLabel(name);
        _tabItemList.emplace_back(item);
    }
    _curSelectIdx = _curSelectTag = -1;
    // An out-of-range default, such as -1, leaves no tab selected.
    SelectByIndex(defaultSelIndex, false, false);
}

void UITabBar::ClearTabItems() {
    for (auto& ref : _tabItemList) {
        if (UITabItem* item = ref.Get()) engine::Object::Destroy(item->GetGameObject());
    }
    _tabItemList.clear();
    _curSelectIdx = _curSelectTag = -1;
}

void UITabBar::SelectByIndex(int index, bool notify, bool animated) {
    if (_tabItemList.empty() || index < 0 || index >= ItemCount()) return;
    // Selecting the current tab again changes nothing, and reports only when IsAwaysDispatch is
    // set.
    if (index == _curSelectIdx) {
        if (notify && IsAwaysDispatch && OnSelectChanged) OnSelectChanged(_curSelectIdx, _curSelectTag);
        return;
    }
    if (UITabItem* old = ItemAt(_curSelectIdx)) old->SetSelState(false, animated);
    UITabItem* item = ItemAt(index);
    item->SetSelState(true, animated);
    _curSelectIdx = index;
    _curSelectTag = item->ClickTag;
    // Called last, so a listener that reads the bar or selects another tab already sees the new
    // selection.
    if (notify && OnSelectChanged) OnSelectChanged(_curSelectIdx, _curSelectTag);
}

// Selects the first tab with this tag and notifies the listener; an unknown tag keeps the current
// selection.
void UITabBar::SetCurSellectedTag(int tag) {
    for (int i = 0; i < ItemCount(); ++i) {
        if (ItemAt(i)->ClickTag == tag) {
            SelectByIndex(i, true, false);
            return;
        }
    }
    fw::LumLog::LogE("UITabBar No Tag Set " + std::to_string(tag));
}

void UITabBar::OnClose() {
    // The listener is dropped on each close and has to be set again for the next use.
    OnSelectChanged = nullptr;
    if (!IsStaticMode) ClearTabItems();
}

}  // namespace ui
