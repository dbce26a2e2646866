#pragma once
// The award window: granted items three at a time; the claim button turns to the next three
// and, after the last, tells the bag system the player has seen them.

#include <any>
#include <string>

#include "game/event_args.h"
#include "ui/wnd/ui_wnd_class.h"

namespace ui {
class UIListView;
class UIListViewItem;
}  // namespace ui

namespace game {

class UIAwardPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Award/UIAwardPopUp";
    static constexpr int kGroupSize = 3;
    enum Element : int { ElemScrollViewListView = 0 };
    enum CellElement : int { CellIcon = 0, CellCount = 1 };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;
    void OnAction(const std::string& id, const std::any& param) override;

    int ShowAwardLv() const { return _showAwardLv; }
    const GotAwardEvent& ShownEvent() const { return _gotAwardEvent; }
    ui::UIListView* List() const { return _uiScrollViewListView; }

private:
    void ShowGroup();
    void FillCell(ui::UIListViewItem* item) const;

    ui::UIListView* _uiScrollViewListView = nullptr;
    GotAwardEvent _gotAwardEvent;
    int _showAwardLv = 0;
};

}  // namespace game
