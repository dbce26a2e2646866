#pragma once
// The discolor's two steps: a tap on the board chooses the cell, then a small choice board
// over it offers the cell's other colours. The board stays inside a 650-unit band over the
// board while its arrow still points at the cell.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "game/star/point.h"

namespace engine {
class GameObject;
class Image;
class PrefabLink;
class RectTransform;
}  // namespace engine

namespace game {

class StarGame;

class StarDiscolorHud {
public:
    static constexpr int S_ChoiceCnt = 4;
    // The band the choice board stays in, in board units (world units x 100).
    static constexpr float S_BandWidth = 650.0f;

    // board: slot 0 the arrow, 1 to 4 the choice images (each with a button).
    void Init(StarGame* game, engine::PrefabLink* board);
    void OnDiscolorTapDesk(engine::Vector2 screenPos);
    void ShowDiscolorBoard(engine::Vector2 showPos);
    void DoDiscolor(int index);
    // Hides the board, leaves skill mode and forgets the chosen cell.
    void Leave();
    // Runs after each use, so the HUD can refresh the button.
    std::function<void()> OnUsed;

    bool IsBoardShown() const;
    engine::Vector2 BoardPosition() const;
    engine::Vector2 ArrowPosition() const;
    const std::vector<int>& Choices() const { return _discolorIdArray; }
    // Choice image i's object; nullptr without one.
    engine::GameObject* ChoiceGo(int index) const;

private:
    StarGame* _game = nullptr;
    engine::Ref<engine::PrefabLink> _discolorBoard;
    std::optional<Point> _tapPoint;
    std::vector<int> _discolorIdArray;
    engine::Ref<engine::Image> _discolorImageArray[S_ChoiceCnt];
    engine::Ref<engine::RectTransform> _boardArrowTf;
    engine::Ref<engine::RectTransform> _boardRectTf;
};

}  // namespace game
