#include "game/test_boot.h"

#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "game/states/star_state_arg.h"
#if MT_HAS_GAME_CFG
#include "game/cfg/cfg_mgr.h"
#endif

namespace game {

void TestBoot::Start() {
    Boot::StartFramework(*this);
    InitLogic(true);
    Run();
}

void TestBoot::Update() { Boot::ServiceFrame(); }

void TestBoot::OnApplicationQuit() {
    if (_quit) return;
    _quit = true;
    if (_starState) _starState->UninitializeState();
    _starState.reset();
    InitLogic(false);
    fw::EngineBoot::Over();
}

void TestBoot::InitLogic(bool isInit) {
    if (isInit) {
#if MT_HAS_GAME_CFG
        CfgMgr::GetInstance();
#endif
        // DataMgr with the local profile (account type 0, account and player id 88888888) and
        // the level, bag and attribute data from their local snapshots.
    } else {
        // DataMgr first, then the tables.
#if MT_HAS_GAME_CFG
        CfgMgr::DestroyInstance();
#endif
    }
}

void TestBoot::Run() {
    _starState = std::make_unique<StarState>();
    _starState->InitializeState();
    StarStateArg arg;
    arg.Mode = StarGameMode::TestLv;
    arg.LevelId = TestLvId;
    _starState->OnStateEnter(arg);
}

}  // namespace game
