#include "game/test_boot.h"

#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "game/states/star_state_arg.h"
#if MT_HAS_GAME_DATA
#include "game/data/data_mgr.h"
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
    if (!isInit) {
        Boot::DestroyDataAndTables();
        return;
    }
    Boot::CreateTablesAndData();
#if MT_HAS_GAME_DATA
    // A local profile and the level, bag and attribute data from their snapshots.
    if (DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr; data != nullptr && data->Me) {
        data->Me->AccountType = 0;
        data->Me->AccountId = "88888888";
        data->Me->PlayerId = 88888888;
        if (data->UserLvData) data->UserLvData->Load();
        if (data->BagData) data->BagData->Load();
        if (data->UserAttData) data->UserAttData->Load();
    }
#endif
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
