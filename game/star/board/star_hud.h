#pragma once
// The level's HUD over the board: the level number, the star marks with the star levels earned,
// the monster panel, and praise for big crushes.

#include <string>

#include "engine/scene/object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class StarGame;

class StarHud {
public:
    // hudTf: the HUD link; its children are the monster panel, the level number, the star marks
    // and the HUD effect root, in that order.
    void Init(StarGame* game, engine::Transform* hudTf);
    void UnInit();
    void EnterLv(int lvCfgId);
    void QuitLv() {}
    void ShowLvIndex(int lvCfgId);
    void ShowStarLv();
    void ShowPraise(int crushCnt);

    // The praise effect for a crush of that many cells; empty below five.
    static std::string PraisePath(int crushCnt);
    // The level's number within its chapter as shown: 10003 is "3".
    static std::string LvIndexText(int lvCfgId);
    const std::string& StarLvText() const { return _starLvText; }
    const std::string& LastPraise() const { return _lastPraise; }

private:
    StarGame* _game = nullptr;
    engine::Ref<engine::Text> _lvIndexText;
    engine::Ref<engine::Text> _starLvTextCom;
    std::string _starLvText;
    std::string _lastPraise;
};

}  // namespace game
