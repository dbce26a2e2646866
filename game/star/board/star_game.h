#pragma once
// The level's game object: it brings up the level environment ("Star/Env/EnvRoot": camera,
// background, monster and board anchors, tap surface, effect roots, HUD), owns the board, the
// monster, the effect player and the HUD, enters levels on them and hears their inner events
// ("DeskLock" when no move is left).

#include <functional>
#include <memory>
#include <string>

#include "game/star/lv_info.h"

namespace asset {
class BaseAsset;
}
namespace engine {
class Camera;
class PrefabLink;
class Transform;
}  // namespace engine

namespace game {

class StarDesk;
class StarEf;
class StarHud;
class StarMonster;
class StarTapInput;

class StarGame {
public:
    static constexpr const char* S_EnvPath = "Star/Env/EnvRoot";

    StarGame();
    ~StarGame();
    StarGame(const StarGame&) = delete;
    StarGame& operator=(const StarGame&) = delete;

    // Loads the environment and sets up its parts; false (logged) when it cannot be made.
    bool Init();
    void UnInit();
    // Makes the level through the battle data and plays it; false when it cannot be made.
    bool EnterLv(int lvCfgId);
    // Plays a level made elsewhere (tests, restored levels).
    void EnterLv(std::shared_ptr<LvInfo> lvInfo);
    void QuitLv();
    // The frame's step of the effects.
    void DoUpdate(float dt);

    void DealInnerEvent(const std::string& key);
    std::function<void(const std::string&)> OnInnerEvent;
    int DeskLockCount() const { return _deskLockCount; }

    void ShowPraise(int crushCnt);
    void ShowStarLv();

    engine::Camera* LevelCamera() const { return _camera; }
    engine::Transform* DeskPosTf() const { return _deskPosTf; }
    engine::Transform* MonsterPosTf() const { return _monsterPosTf; }
    StarTapInput* TapInputCom() const { return _tapInput; }
    engine::PrefabLink* MonsterHudLink() const;
    StarDesk* Desk() const { return _desk.get(); }
    StarMonster* Monster() const { return _monster.get(); }
    StarEf* Ef() const { return _ef.get(); }
    StarHud* Hud() const { return _hud.get(); }
    const std::shared_ptr<LvInfo>& PlayingLv() const { return _lv; }

private:
    std::shared_ptr<asset::BaseAsset> _env;
    engine::Camera* _camera = nullptr;
    engine::Transform* _deskPosTf = nullptr;
    engine::Transform* _monsterPosTf = nullptr;
    StarTapInput* _tapInput = nullptr;
    std::unique_ptr<StarEf> _ef;
    std::unique_ptr<StarHud> _hud;
    std::unique_ptr<StarMonster> _monster;
    std::unique_ptr<StarDesk> _desk;
    std::shared_ptr<LvInfo> _lv;
    int _deskLockCount = 0;
};

}  // namespace game
