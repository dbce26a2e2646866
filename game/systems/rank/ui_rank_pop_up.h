#pragma once
// The rankings window: three tabs (all time, weekly, daily), the player's own line and the
// top list, whose avatars load as their lines scroll into view.

#include <any>
#include <array>
#include <string>

#include "engine/tween/tween.h"
#include "game/data/rank_data.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
class PrefabLink;
}  // namespace engine
namespace ui {
class UIButton;
class UIListView;
class UIListViewItem;
}  // namespace ui

namespace game {

class UIRankPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Rank/UIRankPopUp";
    enum Element : int {
        ElemScrollView = 0,
        ElemTotalBtn,
        ElemWeekBtn,
        ElemDayBtn,
        ElemTotalSelect,
        ElemWeekSelect,
        ElemDaySelect,
        ElemSelf
    };
    // The unranked label stands in for the rank of a player the ranking does not hold (rank 0).
    enum SelfLine : int { SelfRank = 0, SelfAvatar, SelfName, SelfScore, SelfUnranked };
    enum RankLine : int {
        LineBadge1 = 0,
        LineBadge2,
        LineBadge3,
        LinePlainBg,
        LineRank,
        LineAvatar,
        LineName,
        LineScore,
        LineMark
    };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;

    void SetViewType(RankDataType type);
    RankDataType ViewType() const { return _rankDataType; }
    int CurRankIndex() const { return _curRankIndex; }
    ui::UIListView* List() const { return _uiScrollViewListView; }

private:
    void FillLine(ui::UIListViewItem* item);
    void OnTabClick(RankDataType type);

    // This pointer and those below refer to parts of the loaded window and are null until
    // OnResourceLoaded has run.
    ui::UIListView* _uiScrollViewListView = nullptr;
    std::array<ui::UIButton*, RankData::kTypeCount> _tabButtons{};
    std::array<engine::GameObject*, RankData::kTypeCount> _selectLooks{};
    engine::PrefabLink* _selfLine = nullptr;
    RankDataType _rankDataType = RankDataType::TotalRank;
    // The player's own rank, copied when SetViewType finds an own entry; 0 until then.
    int _curRankIndex = 0;
    // Kept so that the delayed call can be killed before a newer one replaces it or the window is
    // taken down.
    engine::TweenHandle _scrollBack;
};

}  // namespace game
