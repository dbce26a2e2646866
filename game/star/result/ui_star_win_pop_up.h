#pragma once
// The win window: the run's stars, each colour's experience bar filling over the levels it
// gained, then the level's reward. Reports "GoNext" and "GoLobby".

#include <any>
#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "game/star/result/star_win_ui_info.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class AnimationPlayer;
class PrefabLink;
}  // namespace engine

namespace game {

class UIStarWinPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Star/UI/UIStarWinPopUp";
    enum Element : int { ElemColorPanel = 0, ElemAwardPanel = 1, ElemAllAnimation = 2 };
    // A colour row's slots; the colour's gem and its glyph (for players who tell colours apart
    // badly) stand beside the bar.
    enum RowSlot : int {
        RowSlider = 0,
        RowUpMark = 1,
        RowUpMark2 = 2,
        RowExpText = 3,
        RowColorIcon = 4,
        RowColorGlyph = 5,
        // The colour's level, counting up as the bar fills over it.
        RowLevelText = 6
    };
    // The glyph sprite of colour c is this followed by c.
    static constexpr const char* kGlyphSpritePrefix = "UI/Result/Glyph";
    // The award panel's list of cells, and a cell's slots.
    static constexpr int kAwardListSlot = 1;
    enum CellSlot : int { CellImage = 0, CellCount = 1 };

    // One bar fill, and the pause between the slowest bar and the awards.
    static constexpr float kFillSeconds = 0.5f;
    static constexpr float kAwardPauseSeconds = 1.0f;

    // "{n}xing" and its looping follow-up "{n}xing_loop".
    static std::string StarAnimName(int starCnt);
    static std::string StarLoopAnimName(int starCnt);
    // "Lv.3".
    static std::string LevelText(int level);
    // How long a colour's bar moves: one fill per level gained plus the fill to its final progress.
    static float RowDuration(const MagicLvUpInfo& info);
    // When the awards replace the colour rows, counted from the window's start.
    static float AwardDelay(const std::vector<MagicLvUpInfo>& infos);

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& param) override;
    void OnUninitialize() override;
    void OnAction(const std::string& id, const std::any& param) override;

    bool IsShowingAwards() const { return _showingAwards; }

private:
    void ShowMagicLvUp();
    void ShowOneRow(engine::PrefabLink& row, const MagicLvUpInfo& info);
    void ShowAwards();
    void StopRoutine();

    engine::PrefabLink* _uiC1PrefabLink = nullptr;
    engine::PrefabLink* _uiC2PrefabLink = nullptr;
    engine::AnimationPlayer* _uiAllAnimation = nullptr;
    StarWinUIInfo _cachedInfo;
    std::vector<engine::TweenHandle> _routine;
    // The award cells' distance in the asset; the shown ones are centred with it.
    float _awardCellSpacing = 0.0f;
    bool _showingAwards = false;
};

}  // namespace game
