#pragma once
// The level's HUD over the board: the level number, three star-level marks, the three prop
// buttons with their counts or prices, and praise for big crushes. Its parts come from the HUD
// link: 0 switch, 1 discolor, 2 hammer button links (button, count text, price text), 3 the
// colour choice board, 4 the monster panel, 5 the level link (marks 0-2, digits 3-6).

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/object.h"
#include "framework/event/event_arg.h"

namespace engine {
class GameObject;
class PrefabLink;
class Text;
class Transform;
}  // namespace engine

namespace game {

class StarDiscolorHud;
class StarGame;
class StarHammerHud;

class StarHud {
public:
    static constexpr int S_NoPriceCoins = 9999;
    // Praise starts at this many cells.
    static constexpr int S_PraiseMinCnt = 5;
    // Where a consumption is reported from, with event 22.
    static constexpr int S_SwitchSource = 3;
    static constexpr int S_HammerSource = 4;
    static constexpr int S_DiscolorSource = 5;
    // The bubble when a prop cannot be bought ("金币不足!").
    static constexpr const char* S_NoCoinTextId = "10418";

    static void ReportConsume(int propId, int cnt, int source);

    StarHud();
    ~StarHud();

    // hudLink: the HUD link; nullptr leaves a HUD that only counts.
    void Init(StarGame* game, engine::PrefabLink* hudLink);
    void UnInit();
    void EnterLv();
    void QuitLv();
    void ShowLvIndex();
    void ShowStarLv();
    void ShowPraise(int crushCnt);
    void UpdateSwitchSkillPropInfo();
    void UpdateDiscolorSkillPropInfo();
    void UpdateHammerSkillPropInfo();
    static int GetBuySkillCoinPrice(int propId);
    void OnBagDataChangeEvent(const fw::EventArg* arg);

    void OnUseSwitchProp();
    void OnUseDiscolorProp();
    void OnUseHammerProp();

    // The praise effect for a crush of that many cells; empty below five.
    static std::string PraisePath(int crushCnt);
    // Shows a short message over the level ("金币不足!"); the interface's bubble when there is one.
    std::function<void(const std::string&)> Bubble;

    StarDiscolorHud* Discolor() const { return _discolor.get(); }
    StarHammerHud* Hammer() const { return _hammer.get(); }
    int ShownStarMarks() const;
    // The level number as its digit texts show it.
    std::string ShownLvIndex() const;
    // The count or price shown on a prop button ("" when hidden), and whether the price is red.
    std::string ShownCount(int propId) const;
    std::string ShownPrice(int propId) const;
    bool PriceIsRed(int propId) const;
    // The prop's button, for pressing it from a script; nullptr without one.
    engine::GameObject* PropButtonGo(int propId) const;

private:
    struct PropButton {
        engine::Ref<engine::GameObject> Button;
        engine::Ref<engine::Text> Count;
        engine::Ref<engine::Text> Price;
    };
    PropButton* ButtonOf(int propId);
    const PropButton* ButtonOf(int propId) const;
    void UpdatePropInfo(int propId);
    void BindButton(engine::PrefabLink* link, std::function<void()> onClick, PropButton& into);
    // Common start of a prop button: true when the prop may be used now (paid from the bag or with
    // coins, the coins already reported).
    bool BeginUseProp(int propId, int source, bool& fromBag);

    StarGame* _game = nullptr;
    PropButton _switch, _discolorButton, _hammerButton;
    engine::Ref<engine::PrefabLink> _lvHud;
    std::unique_ptr<StarDiscolorHud> _discolor;
    std::unique_ptr<StarHammerHud> _hammer;
    bool _subscribed = false;
};

}  // namespace game
