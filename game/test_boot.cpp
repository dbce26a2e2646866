#include "game/test_boot.h"

#include "engine/app/app.h"
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "game/net/net_settings.h"
#include "game/test_go.h"
#if MT_HAS_GAME_STAR_BOARD
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/board/ui_star_wnd.h"
#include "ui/wnd/ui_wnd_helper.h"
#endif
#if MT_HAS_GAME_STAR
#include <optional>
#include <stdexcept>
#include <string>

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

#if !MT_HAS_GAME_STAR_BOARD
// Stand-ins so the owning pointers have complete types in builds without the board.
class StarGame {};
class StarTapScript {};
class UIStarWnd {};
#endif

TestBoot::TestBoot() = default;
TestBoot::~TestBoot() = default;

void TestBoot::Start() {
    Boot::StartFramework(*this);
    StartLocalServer();
    if (const auto level = engine::CommandLine::Value("--level")) {
        try {
            size_t used = 0;
            const int id = std::stoi(*level, &used);
            if (used != level->size()) throw std::invalid_argument(*level);
            TestLvId = id;
        } catch (...) {
            Fail("--level: \"" + *level + "\" is not a level id");
        }
    }
    InitLogic(true);
    Run();
}

void TestBoot::StartLocalServer() {
    if (!LocalServerLauncher::Enabled()) return;
    std::string error;
    // Without a server the level still plays; only what it reports is lost, so say so and go on.
    if (_serverLauncher.EnsureRunning(NetSettings::Current().game_server_url, LocalServerLauncher::Options{},
                                      error) == LocalServerLauncher::Outcome::Failed)
        engine::Console::Warning(error);
}

void TestBoot::Fail(const std::string& message) {
    engine::Console::Error(message);
    s_exitCode = 2;
    if (engine::App* app = engine::App::Current()) app->RequestQuit();
}

void TestBoot::Update() {
    Boot::ServiceFrame();
#if MT_HAS_GAME_STAR_BOARD
    if (!_game) return;
    _game->DoUpdate(engine::Time::DeltaTime());
    if (!_script) return;
    const int64_t frame = engine::App::Current() ? engine::App::Current()->FramesRun() : 0;
    if (!_reachedDeskLock) _script->Step(*_game, frame);
    // Done when the last tap has played out, or when the level is over (said then already).
    if ((_script->Finished(frame) && _game->Desk()->CanTap) || _reachedDeskLock) {
        if (!_reachedDeskLock) engine::Console::Log(Summary());
        _script.reset();
        if (engine::App* app = engine::App::Current()) app->RequestQuit();
    }
#endif
}

std::string TestBoot::Summary() const {
#if MT_HAS_GAME_STAR_BOARD
    if (!_game || !_game->PlayingLv()) return "no level";
    const LvInfo& lv = *_game->PlayingLv();
    const StarData* data = StarData::IsValidate() ? StarData::GetInstance() : nullptr;
    std::string s = "level " + std::to_string(lv.CfgId) + (_reachedDeskLock ? " DeskLock" : " playing");
    s += " score " + std::to_string(data ? data->StatGotScore : 0);
    s += " stars " + std::to_string(data ? data->StatGotStarLvCnt : 0);
    s += " crushes " + std::to_string(data ? data->StatCrushOpedCnt : 0);
    s += " monster " + std::to_string(lv.MonsterInfo.CurHp) + "/" + std::to_string(lv.MonsterInfo.CfgHp);
    if (_script) s += " taps " + std::to_string(_script->TapsMade());
    if (engine::App* app = engine::App::Current()) s += " frame " + std::to_string(app->FramesRun());
    return s;
#else
    return "no level";
#endif
}

void TestBoot::OnApplicationQuit() {
    if (_quit) return;
    _quit = true;
    TestGo::HidePanel();
    TestGo::ChangeLvHandler = nullptr;
#if MT_HAS_GAME_STAR_BOARD
    ui::UIWndHelper::DisposeWndClass(_starWnd);
    if (_game) _game->UnInit();
    _game.reset();
#endif
    if (_starState) _starState->UninitializeState();
    _starState.reset();
    InitLogic(false);
    fw::EngineBoot::Over();
    _serverLauncher.Stop();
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
    StartLevel();
    TestGo::ChangeLvHandler = [this] { ChangeLv(); };
    TestGo::ShowPanelIfAsked();
}

void TestBoot::ChangeLv() {
#if MT_HAS_GAME_STAR_BOARD
    if (!_game) return;
    _reachedDeskLock = false;
    if (!_game->EnterLv(TestLvId)) {
        engine::Console::Error("level " + std::to_string(TestLvId) + " cannot be made");
        return;
    }
    FillTestColorAtt();
#endif
}

void TestBoot::StartLevel() {
#if MT_HAS_GAME_STAR_BOARD
    if (s_exitCode != 0) return;
    _game = std::make_unique<StarGame>();
    if (!_game->Init()) {
        _game.reset();
        Fail("the level environment cannot be made");
        return;
    }
    _game->OnInnerEvent = [this](const std::string& key) {
        if (key != StarDesk::S_DeskLockKey) return;
        _reachedDeskLock = true;
        engine::Console::Log(Summary());
    };
    // Test play: props always come from the bag and their uses are not counted.
    StarData::GetInstance()->PlayMode = StarGameMode::TestLv;
    if (!_game->EnterLv(TestLvId)) {
        Fail("level " + std::to_string(TestLvId) + " cannot be made");
        return;
    }
    FillTestColorAtt();
    // The level window; coin and score clicks mean nothing here.
    _starWnd = ui::UIWndHelper::CreateWndClass<UIStarWnd>([](const std::string&, const std::any&) {});
    if (const auto taps = engine::CommandLine::Value("--taps")) {
        _script = std::make_unique<StarTapScript>();
        std::string error;
        const LvInfo& lv = *_game->PlayingLv();
        if (!_script->Load(*taps, lv.RowCount(), lv.ColCount(), error)) {
            _script.reset();
            Fail("--taps " + *taps + ": " + error);
        }
    }
#endif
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
