#pragma once
// The gallery's list page: one list of each type, 100 elements each, the vertical one pooled.

#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace ui {
class UIListView;
class UIListViewItem;
}  // namespace ui

namespace game {

class UIGalleryListWnd : public ui::UIWndClass {
public:
    static constexpr int kElementCount = 100;
    static constexpr int kListCount = 4;

    std::string GetPath() const override { return "Common/Gallery/UIGalleryListWnd"; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnAction(const std::string& id, const std::any& param) override;

private:
    static void FillItem(ui::UIListViewItem* item);
    ui::UIListView* _lists[kListCount] = {};
};

}  // namespace game
