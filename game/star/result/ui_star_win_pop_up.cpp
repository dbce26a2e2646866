/*
 * Plays the win window in two timed phases: colour rows whose bars fill, then award cells that
 * take their place. OnResourceLoaded fetches the widgets and the cell spacing; OnInitialize copies
 * the result, starts the star animation and begins the first phase, which schedules the second by
 * a delayed call. The sequences, the cell pops and that call are kept in _routine. StopRoutine
 * kills them before a new run and on uninitialising, because their callbacks hold raw pointers to
 * the window or its widgets.
 */
#include "game/star/result/ui_star_win_pop_up.h"

#include <algorithm>

#include "engine/anim/animation_player.h"
#include "engine/input/slider.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/tween/tweens.h"
#include "game/cfg/cfg_utils.h"
#include "protocol/prop_id.h"
#include "ui/widget/ui_dyn_image.h"

namespace game {

namespace {

void SetShown(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// A bar fill that sets the bar to from as it starts.
engine::TweenHandle Fill(engine::Slider* slider, float from, float to) {
    // The setter keeps the raw slider pointer, so slider must not be null and must outlive the
    // tween.
    engine::TweenHandle t = engine::Tweens::Value(from, to, UIStarWinPopUp::kFillSeconds,
                                                  [slider](float v) { slider->SetValue(v); });
    return engine::Tweens::SetTarget(t, slider->GetGameObject());
}

// Cell i starts at scale 0.3 and waits i * 0.08 s, so cell 3 begins at 0.24 s and is full size at
// 0.54 s.
constexpr float kCellPopFrom = 0.3f;
constexpr float kCellPopSeconds = 0.3f;
constexpr float kCellPopStagger = 0.08f;

// Null when slot i holds no object or the object has no RectTransform, so callers test the result.
engine::RectTransform* CellRect(const engine::PrefabLink& list, int i) {
    engine::GameObject* go = list.GetCacheGameObject(i);
    return go ? go->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

std::string UIStarWinPopUp::StarAnimName(int starCnt) { return std::to_string(starCnt) + "xing"; }

std::string UIStarWinPopUp::StarLoopAnimName(int starCnt) { return StarAnimName(starCnt) + "_loop"; }

std::string UIStarWinPopUp::LevelText(int level) { return "Lv." + std::to_string(level); }

// Must stay in step with the sequence built in ShowOneRow. From level 2 to 4 it is (2 + 1) * 0.5 =
// 1.5 s; a final level below the start counts as no gain and gives 0.5 s, the one fill that still
// runs there.
float UIStarWinPopUp::RowDuration(const MagicLvUpInfo& info) {
    const int up = info.FinalLevel - info.StartLevel;
    return static_cast<float>(std::max(up, 0) + 1) * kFillSeconds;
}

// The rows run side by side, so the slowest alone decides: rows of 0.5 s and 1.5 s give 2.5 s.
// Without any colours only the pause of 1 s is left.
float UIStarWinPopUp::AwardDelay(const std::vector<MagicLvUpInfo>& infos) {
    float longest = 0.0f;
    for (const MagicLvUpInfo& info : infos) longest = std::max(longest, RowDuration(info));
    return longest + kAwardPauseSeconds;
}

void UIStarWinPopUp::OnResourceLoaded() {
    _uiC1PrefabLink = GetComponent<engine::PrefabLink>(ElemColorPanel);
    _uiC2PrefabLink = GetComponent<engine::PrefabLink>(ElemAwardPanel);
    _uiAllAnimation = GetComponent<engine::AnimationPlayer>(ElemAllAnimation);
    // Read before any showing moves the cells.
    _awardCellSpacing = 0.0f;
    auto* list = _uiC2PrefabLink ? _uiC2PrefabLink->Get<engine::PrefabLink>(kAwardListSlot) : nullptr;
    // Both cells are needed to measure a distance. Otherwise the spacing stays 0 and ShowAwards
    // puts the shown cells at x 0, on top of each other.
    if (list && CellRect(*list, 0) && CellRect(*list, 1))
        _awardCellSpacing =
            CellRect(*list, 1)->AnchoredPosition().x - CellRect(*list, 0)->AnchoredPosition().x;
}

void UIStarWinPopUp::OnInitialize(const std::any& param) {
    // The pointer form of any_cast gives null instead of throwing, so a parameter of another type
    // leaves the previous result in place.
    if (const auto* info = std::any_cast<StarWinUIInfo>(&param)) _cachedInfo = *info;
    const int n = _cachedInfo.GotStarLvNum;
    // The loop is queued on the same track, and only when the first animation was accepted.
    if (_uiAllAnimation && _uiAllAnimation->SetAnimation(0, StarAnimName(n), false))
        _uiAllAnimation->AddAnimation(0, StarLoopAnimName(n), true, 0.0f);
    ShowMagicLvUp();
}

void UIStarWinPopUp::OnUninitialize() { StopRoutine(); }

void UIStarWinPopUp::StopRoutine() {
    // Finished tweens are not taken out of the list, so Kill also reaches handles that have
    // already run out.
    for (engine::TweenHandle& t : _routine) t.Kill();
    _routine.clear();
}

void UIStarWinPopUp::ShowMagicLvUp() {
    // A delayed call left from an earlier run would switch to the awards too soon.
    StopRoutine();
    _showingAwards = false;
    if (_uiC2PrefabLink) SetShown(_uiC2PrefabLink->GetBindedGo(), false);
    if (_uiC1PrefabLink) {
        SetShown(_uiC1PrefabLink->GetBindedGo(), true);
        const std::vector<MagicLvUpInfo>& infos = _cachedInfo.MagicLvUpInfos;
        // Colours beyond the prefab's rows are not shown, yet AwardDelay still counts their time.
        for (int i = 0; i < _uiC1PrefabLink->GetCacheCnt(); ++i) {
            auto* row = _uiC1PrefabLink->Get<engine::PrefabLink>(i);
            if (row == nullptr) continue;
            // Rows without a colour of this run stay out of sight (a pooled window keeps last time's).
            const bool used = i < static_cast<int>(infos.size());
            SetShown(row->GetBindedGo(), used);
            if (used) ShowOneRow(*row, infos[static_cast<size_t>(i)]);
        }
    }
    // Scheduled even when the colour panel is missing, so the awards still come.
    _routine.push_back(
        engine::Tweens::DelayedCall(AwardDelay(_cachedInfo.MagicLvUpInfos), [this] { ShowAwards(); }));
}

// Text and icons are set before the slider is looked up, so a row without a slider still shows
// them but gets no level text and no animation.
void UIStarWinPopUp::ShowOneRow(engine::PrefabLink& row, const MagicLvUpInfo& info) {
    if (auto* text = row.Get<engine::Text>(RowExpText)) text->SetText("+" + std::to_string(info.OriAddValue));
    if (auto* gem = row.Get<ui::UIDynImage>(RowColorIcon))
        gem->SetImageAddr(CfgUtils::GetPropDynIconAddr(protocol::PropId::MaterialOfColor(info.ColorId)));
    if (auto* glyph = row.Get<engine::Image>(RowColorGlyph))
        glyph->SetSpriteKey(kGlyphSpritePrefix + std::to_string(info.ColorId));
    // The callback below copies this array of pointers, so it stays usable after the method
    // returns. Either mark may be null, which SetShown accepts.
    engine::GameObject* marks[] = {row.GetCacheGameObject(RowUpMark), row.GetCacheGameObject(RowUpMark2)};
    for (engine::GameObject* mark : marks) SetShown(mark, false);
    auto* slider = row.Get<engine::Slider>(RowSlider);
    if (slider == nullptr) return;
    slider->SetValue(0.0f);

    engine::Text* level = row.Get<engine::Text>(RowLevelText);
    if (level) level->SetText(LevelText(info.StartLevel));
    const int up = info.FinalLevel - info.StartLevel;
    engine::TweenHandle seq = engine::Tweens::Sequence();
    // From level 2 to 4 the bar fills twice, the text turning to Lv.3 and then Lv.4 as each fill
    // ends. The level reached is captured by value, since run has moved on when the callback
    // fires.
    for (int run = 1; run <= up; ++run) {
        seq.Append(Fill(slider, 0.0f, 1.0f));
        seq.AppendCallback([marks, level, reached = info.StartLevel + run] {
            for (engine::GameObject* mark : marks) SetShown(mark, true);
            if (level) level->SetText(LevelText(reached));
        });
    }
    // Runs for each row with a slider, gained level or not, and always from 0. FinalUpProgress is
    // on the same scale as the full fills, where 1 is a full bar.
    seq.Append(Fill(slider, 0.0f, info.FinalUpProgress));
    _routine.push_back(engine::Tweens::SetTarget(seq, slider->GetGameObject()));
}

void UIStarWinPopUp::ShowAwards() {
    // Set ahead of the null checks, so IsShowingAwards turns true even if the award panel is
    // missing.
    _showingAwards = true;
    if (_uiC1PrefabLink) SetShown(_uiC1PrefabLink->GetBindedGo(), false);
    if (_uiC2PrefabLink == nullptr) return;
    SetShown(_uiC2PrefabLink->GetBindedGo(), true);
    const std::vector<PropItem>& awards = _cachedInfo.AwardItems;
    auto* list = _uiC2PrefabLink->Get<engine::PrefabLink>(kAwardListSlot);
    if (list == nullptr) return;
    // The shown cells stand evenly around the list's centre, as far apart as the first two.
    const int shown = std::min(static_cast<int>(awards.size()), list->GetCacheCnt());
    const float spacing = _awardCellSpacing;
    for (int i = 0; i < list->GetCacheCnt(); ++i) {
        auto* cell = list->Get<engine::PrefabLink>(i);
        if (cell == nullptr) continue;
        // Cells past the awards are hidden: a pooled window would show last time's.
        SetShown(cell->GetBindedGo(), i < shown);
        if (i >= shown) continue;
        const PropItem& award = awards[static_cast<size_t>(i)];
        if (engine::RectTransform* rect = CellRect(*list, i)) {
            engine::Vector2 p = rect->AnchoredPosition();
            // Three cells 120 apart stand at -120, 0 and 120, two at -60 and 60. Only x changes; y
            // stays as it was.
            p.x = (static_cast<float>(i) - static_cast<float>(shown - 1) / 2.0f) * spacing;
            rect->SetAnchoredPosition(p);
        }
        if (auto* image = cell->Get<ui::UIDynImage>(CellImage))
            image->SetImageAddr(CfgUtils::GetPropDynIconAddr(award.PropId));
        if (auto* count = cell->Get<engine::Text>(CellCount)) count->SetText(std::to_string(award.Num));
        // Each cell pops in a moment after the one before it.
        engine::GameObject* go = cell->GetBindedGo();
        // Scale is given only its end value, so the small start is set here; a cell also keeps it
        // while waiting for its delay.
        go->GetTransform()->SetLocalScale({kCellPopFrom, kCellPopFrom, 1.0f});
        engine::TweenHandle pop = engine::Tweens::Scale(go, 1.0f, kCellPopSeconds);
        pop.SetEase(engine::Ease::OutBack).SetDelay(kCellPopStagger * static_cast<float>(i));
        _routine.push_back(pop);
    }
}

// Other ids stop here, and the parameter is not passed on.
void UIStarWinPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "GoNext" || id == "GoLobby") SendAction(id);
}

}  // namespace game
