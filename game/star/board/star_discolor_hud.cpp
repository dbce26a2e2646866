/*
 * Carries a recolour from the tapped cell to the chosen colour. OnDiscolorTapDesk stores the cell
 * and its possible colours, ShowDiscolorBoard fills and places the choices, and a choice button
 * calls DoDiscolor, which has the desk recolour the cell and records the use. _tapPoint is the
 * state: unset while a cell is awaited, set while the choices are open. Each way out goes through
 * Leave, which clears it. Init has to run first, as it binds the board and its buttons.
 */
#include "game/star/board/star_discolor_hud.h"

#include <string>

#include "engine/prefab/prefab_link.h"
#include "engine/render/image.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/star_data.h"
#include "protocol/prop_id.h"
#include "ui/widget/ui_button.h"

namespace game {

namespace {

constexpr int kArrowSlot = 0;
constexpr int kFirstImageSlot = 1;
// World units to the HUD's interface units.
constexpr float kBoardUnits = 100.0f;

}  // namespace

// Without a board only the game is stored, and the later methods pass over the missing parts. The
// board starts hidden.
void StarDiscolorHud::Init(StarGame* game, engine::PrefabLink* board) {
    _game = game;
    _discolorBoard = board;
    if (board == nullptr) return;
    for (int i = 0; i < S_ChoiceCnt; ++i) {
        _discolorImageArray[i] = board->Get<engine::Image>(kFirstImageSlot + i);
        engine::GameObject* go = board->GetCacheGameObject(kFirstImageSlot + i);
        if (auto* button = go ? go->GetComponent<ui::UIButton>() : nullptr) {
            button->IsAutoClickAction = false;
            // The index is captured by value, so each button keeps its own choice. The handler
            // also holds this object's address, and handlers are appended, so Init should run once
            // for a board.
            button->onClick.push_back([this, i] { DoDiscolor(i); });
        }
    }
    if (engine::Transform* arrow = board->GetCacheTransform(kArrowSlot))
        _boardArrowTf = arrow->GetRectTransform();
    _boardRectTf = board->GetTransform()->GetRectTransform();
    board->GetGameObject()->SetActive(false);
}

// Can be called in any state, even before a cell was chosen. The colour list is kept, but
// DoDiscolor ignores it once _tapPoint is empty.
void StarDiscolorHud::Leave() {
    if (_discolorBoard) _discolorBoard->GetGameObject()->SetActive(false);
    if (_game && _game->TapInputCom()) _game->TapInputCom()->OnSkillTake(nullptr);
    _tapPoint.reset();
}

void StarDiscolorHud::OnDiscolorTapDesk(engine::Vector2 screenPos) {
    StarDesk* desk = _game ? _game->Desk() : nullptr;
    const std::optional<Point> point = desk ? desk->GetTapPoint(screenPos, true) : std::nullopt;
    // A second tap, or one beside the cells, drops the prop.
    if (!point || _tapPoint) {
        Leave();
        return;
    }
    // This must be stored before the board is shown: with no colours to offer, ShowDiscolorBoard
    // calls Leave, which has to clear it again.
    _tapPoint = point;
    // A point can only have come from a desk, so desk is not null here.
    const GridInfo* cell = desk->Lv()->GetGrid(point->RowIdx, point->ColIdx);
    _discolorIdArray = cell ? cell->CurDiscolorIdArray() : std::vector<int>{};
    ShowDiscolorBoard(point->Position.ToVector2());
}

// Expects _discolorIdArray to be filled for the tapped cell. An empty list ends the prop's use
// instead of showing an empty board.
void StarDiscolorHud::ShowDiscolorBoard(engine::Vector2 showPos) {
    if (_discolorIdArray.empty()) {
        Leave();
        return;
    }
    for (int i = 0; i < S_ChoiceCnt; ++i) {
        engine::Image* image = _discolorImageArray[i].Get();
        if (image == nullptr) continue;
        const bool offered = i < static_cast<int>(_discolorIdArray.size());
        // Fewer choices than images: the spare images are hidden, so they cannot be chosen.
        image->GetGameObject()->SetActive(offered);
        if (offered)
            image->SetSpriteKey("Star/Grid/GridSpriteAtlas/Grid" +
                                std::to_string(_discolorIdArray[static_cast<size_t>(i)]));
    }
    const float x = showPos.x * kBoardUnits;
    const float y = showPos.y * kBoardUnits;
    const float width = _boardRectTf ? _boardRectTf->SizeDelta().x : 0.0f;
    // The furthest the board's centre may move from the middle without leaving the band. A width
    // of 350 gives (650 - 350) / 2 = 150.
    const float half = (S_BandWidth - width) * 0.5f;
    float boardX = x, arrowX = 0;
    // What is cut off the board's position goes to the arrow, so the two always add up to x. With
    // a limit of 150, x = 200 puts the board at 150 and the arrow at 50; x = -200 gives -150 and
    // -50.
    if (x < -half) {
        boardX = -half;
        arrowX = x + half;
    } else if (x > half) {
        boardX = half;
        arrowX = x - half;
    }
    // The board is anchored at the HUD's centre, which the level camera looks through.
    if (_boardRectTf) _boardRectTf->SetAnchoredPosition({boardX, y});
    if (_discolorBoard) _discolorBoard->GetGameObject()->SetActive(true);
    if (_boardArrowTf) _boardArrowTf->SetAnchoredPosition({arrowX, 0});
}

// The index is checked against the colours on offer, not the number of images, and a click with no
// chosen cell does nothing.
void StarDiscolorHud::DoDiscolor(int index) {
    if (!_tapPoint || index < 0 || index >= static_cast<int>(_discolorIdArray.size())) return;
    StarDesk* desk = _game ? _game->Desk() : nullptr;
    if (desk)
        desk->DoDiscolor(_tapPoint->RowIdx, _tapPoint->ColIdx, _discolorIdArray[static_cast<size_t>(index)]);
    StarHud::ReportConsume(protocol::PropId::Discolor, 1, StarHud::S_DiscolorSource);
    if (StarData::IsValidate()) StarData::GetInstance()->DoStatUseSkillProp(protocol::PropId::Discolor);
    if (OnUsed) OnUsed();
    // Leave comes last because it clears _tapPoint, which the desk call needs. OnUsed therefore
    // runs while the choices are still open.
    Leave();
}

engine::GameObject* StarDiscolorHud::ChoiceGo(int index) const {
    if (index < 0 || index >= S_ChoiceCnt) return nullptr;
    engine::Image* image = _discolorImageArray[index].Get();
    return image ? image->GetGameObject() : nullptr;
}

bool StarDiscolorHud::IsBoardShown() const {
    return _discolorBoard && _discolorBoard->GetGameObject()->ActiveSelf();
}

engine::Vector2 StarDiscolorHud::BoardPosition() const {
    return _boardRectTf ? _boardRectTf->AnchoredPosition() : engine::Vector2{};
}

// Relative to the choice board, so it is zero while the board can stand right over the cell, and
// also when there is no arrow.
engine::Vector2 StarDiscolorHud::ArrowPosition() const {
    return _boardArrowTf ? _boardArrowTf->AnchoredPosition() : engine::Vector2{};
}

}  // namespace game
