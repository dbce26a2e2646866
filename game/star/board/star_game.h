#pragma once
// The holder of the level scene's parts: the environment, the board, the HUD, the monster and
// the effect player. It builds them over several frames, enters each level on them, steps the
// effects every frame and passes the parts' inner events ("DeskLock" when no move is left) to
// its agent, the level visit.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/schedule/cor_routine.h"
#include "framework/schedule/i_schedule_handler.h"
#include "game/star/lv_info.h"

namespace engine {
class Camera;
class PrefabLink;
class Transform;
}  // namespace engine

namespace game {

class StarDesk;
class StarEf;
class StarEnv;
class StarHud;
class StarMonster;
class StarTapInput;

class StarGame : public fw::IScheduleHandler {
public:
    using AgentHandler = std::function<void(const std::string& key, const std::any& arg)>;
    static constexpr const char* S_EnvPath = "Star/Env/EnvRoot";

    std::shared_ptr<LvInfo> CurLvInfo;

    StarGame();
    ~StarGame() override;
    StarGame(const StarGame&) = delete;
    StarGame& operator=(const StarGame&) = delete;

    void Init(AgentHandler agentCallback);
    // One part a frame: environment, board, HUD with monster, effects, then the per-frame update.
    fw::CorRoutine Load();
    // Everything Load made, given back; the agent stays.
    void Unload();
    // The whole scene at once, without an agent and without the per-frame update, which the
    // caller steps itself (tools); false when the environment cannot be made.
    bool Init();
    void UnInit() { Unload(); }
    // Hears every inner event beside the agent (tools that drive a level without a visit).
    std::function<void(const std::string&)> OnInnerEvent;
    // The battle data's level in play, entered on the HUD, the board, then the monster.
    fw::CorRoutine EnterLv();
    // At once, without waiting for frames: the battle data makes the level (tools, benchmarks);
    // false when it cannot be made.
    bool EnterLv(int lvCfgId);
    // At once: a level made elsewhere (tests, restored levels).
    void EnterLv(std::shared_ptr<LvInfo> lvInfo);
    // The board, the monster and the HUD leave the level; harmless before the first one.
    void QuitLv();
    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;
    // The frame's step of the effects.
    void DoUpdate(float dt);

    void DealInnerEvent(const std::string& key, const std::any& arg = {});
    int DeskLockCount() const { return _deskLockCount; }

    void ShowPraise(int crushCnt);
    void ShowStarLv();

    // Every part is made and the per-frame update runs.
    bool IsLoaded() const { return _updating; }
    StarEnv* Env() const { return _env.get(); }
    engine::Camera* LevelCamera() const;
    engine::Transform* DeskPosTf() const;
    engine::Transform* MonsterPosTf() const;
    StarTapInput* TapInputCom() const;
    engine::PrefabLink* MonsterHudLink() const;
    StarDesk* Desk() const { return _desk.get(); }
    StarMonster* Monster() const { return _monster.get(); }
    StarEf* Ef() const { return _ef.get(); }
    StarHud* Hud() const { return _hud.get(); }
    const std::shared_ptr<LvInfo>& PlayingLv() const { return CurLvInfo; }

private:
    void EnterParts();
    bool MakeEnv();
    void MakeDesk();
    void MakeHudAndMonster();
    void MakeEf();

    AgentHandler _agentHandler;
    std::unique_ptr<StarEnv> _env;
    std::unique_ptr<StarEf> _ef;
    std::unique_ptr<StarHud> _hud;
    std::unique_ptr<StarMonster> _monster;
    std::unique_ptr<StarDesk> _desk;
    int _deskLockCount = 0;
    bool _updating = false;
};

}  // namespace game
