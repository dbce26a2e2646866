#include "game/test_boot.h"

#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#if MT_HAS_GAME_STAR
#include <optional>

#include "engine/core/json_record.h"
#include "game/star/star_data.h"
#endif
#include "game/states/star_state_arg.h"
#if MT_HAS_GAME_DATA
#include "game/data/data_mgr.h"
#endif

namespace game {

#if MT_HAS_GAME_STAR
namespace {

// What the debug dump shows of the battle data.
struct StarDataDump {
    StarGameMode PlayMode = StarGameMode::Normal;
    bool HangUpGoOnFlag = false;
    bool IsLvEnd = true;
    int GotScoreMult = 1;
    int StatCrushOpedCnt = 0;
    int StatGotScore = 0;
    int StatGotStarLvCnt = 0;
    int StatReplayedCnt = 0;
    std::optional<LvInfo> PlayingLvInfo;
    MT_RECORD(StarDataDump, PlayMode, HangUpGoOnFlag, IsLvEnd, GotScoreMult, StatCrushOpedCnt, StatGotScore,
              StatGotStarLvCnt, StatReplayedCnt, PlayingLvInfo);
};

}  // namespace
#endif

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
    if (DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
        data != nullptr && data->Me) {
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

void TestBoot::FillTestColorAtt() {
#if MT_HAS_GAME_STAR
    if (StarData* data = StarData::GetInstance())
        data->FillTestData(std::vector<int>(ColorAtt.begin(), ColorAtt.end()), ScoreMult);
#endif
}

std::string TestBoot::DumpStarData() const {
#if MT_HAS_GAME_STAR
    if (!StarData::IsValidate()) return std::string();
    const StarData& data = *StarData::GetInstance();
    StarDataDump dump;
    dump.PlayMode = data.PlayMode;
    dump.HangUpGoOnFlag = data.HangUpGoOnFlag;
    dump.IsLvEnd = data.IsLvEnd;
    dump.GotScoreMult = data.GotScoreMult;
    dump.StatCrushOpedCnt = data.StatCrushOpedCnt;
    dump.StatGotScore = data.StatGotScore;
    dump.StatGotStarLvCnt = data.StatGotStarLvCnt;
    dump.StatReplayedCnt = data.StatReplayedCnt;
    if (data.PlayingLvInfo) dump.PlayingLvInfo = *data.PlayingLvInfo;
    return engine::json::ToJson(dump);
#else
    return std::string();
#endif
}

}  // namespace game
