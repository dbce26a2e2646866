#pragma once
// The star-box window: the bar of three boxes with the stars collected, and the levels in
// pages of five with their stars, a filter for the pages not yet perfect and a replay button
// on every level played.

#include <any>
#include <array>
#include <string>

#include "engine/core/math.h"
#include "game/data/star_box_data.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
class Image;
class PrefabLink;
class Text;
}  // namespace engine
namespace ui {
class UIButton;
class UIListView;
class UIListViewItem;
}  // namespace ui

namespace game {

class UIStarBoxPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "StarBox/UIStarBoxPopUp";
    enum Element : int {
        ElemProgressPos = 0,
        ElemProgressFill,
        ElemStarSlot0,
        ElemBoxSlot0 = ElemStarSlot0 + StarBoxData::kBoxCount,
        ElemTitleStarCount = ElemBoxSlot0 + StarBoxData::kBoxCount,
        ElemPageTag,
        ElemFilter,
        ElemScrollView,
        ElemBackBtn,
        ElemNextBtn,
        ElemPageText
    };
    enum StarSlot : int { StarLit = 0, StarUnlit, StarThreshold };
    enum BoxSlot : int { BoxOpened = 0, BoxClaim, BoxLocked };
    enum PageTag : int { TagText = 0, TagPerfect };
    enum Filter : int { FilterButton = 0, FilterTick };
    enum LevelLine : int {
        LineTitle = 0,
        LineStar0,
        LineReplay = LineStar0 + 3,
        LinePlaying,
        LinePlayed,
        LineLock0,
        LineLock1
    };
    static constexpr float kBarWidth = 670.0f;
    static constexpr int kLvIdBase = 10000;
    // "Level {0}" of a line, "Levels {0}-{1}" of the page tag, and the button's caption: a
    // replay of a played level, the first play of the next one.
    static constexpr const char* kTextLevelId = "10116";
    static constexpr const char* kTextLevelSpanId = "10910";
    static constexpr const char* kTextReplayId = "10907";
    static constexpr const char* kTextPlayId = "10201";

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnAction(const std::string& id, const std::any& param) override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;

    // The bar's fill share for a progress p in 0..1.
    static float FillShare(float p);
    void Refresh();
    void OnFilterClick();
    // Into the level of that number, then closed.
    void ReplayLevel(int level);

    StarBoxPageState Filter() const { return _starBoxPageState; }
    int PageIndex() const { return _pageIndex; }

private:
    const StarBoxData* Model() const;
    const RunningStarBoxPageInfo& CurPage() const;
    int PageCount() const;
    void FillLevelLine(ui::UIListViewItem* item);
    void SetBtnEnabled(ui::UIButton* button, bool enabled);

    engine::GameObject* _uiProgressPosRectTransform = nullptr;
    engine::GameObject* _uiProgressFillRectTransform = nullptr;
    std::array<engine::PrefabLink*, StarBoxData::kBoxCount> _starSlots{};
    std::array<engine::PrefabLink*, StarBoxData::kBoxCount> _boxSlots{};
    engine::Text* _uiTitleStarCountText = nullptr;
    engine::PrefabLink* _pageTag = nullptr;
    engine::PrefabLink* _filterToggle = nullptr;
    ui::UIListView* _uiScrollViewListView = nullptr;
    ui::UIButton* _uiBackBtnButton = nullptr;
    ui::UIButton* _uiNextBtnButton = nullptr;
    engine::Text* _uiPageTextText = nullptr;

    StarBoxPageState _starBoxPageState = StarBoxPageState::Total;
    int _pageIndex = 0;
    engine::Color _btnGreyColor{0.7058824f, 0.7058824f, 0.7058824f, 1.0f};
};

}  // namespace game
