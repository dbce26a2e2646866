/*
 * Drives a test level from start to exit without the lobby. Start brings up the framework, reads
 * the options, creates data and managers through InitLogic and enters the level state in Run.
 * Update then watches the level logic each frame: it notices a newly entered level, feeds the tap
 * script and logs the result. A scripted run ends through Settled or when its taps have played
 * out, while an unscripted one goes on with another level. OnApplicationQuit takes everything down
 * again.
 */
#include "game/test_boot.h"

#include "engine/app/app.h"
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "framework/boot/engine_boot.h"
#include "framework/event/event_mgr.h"
#include "framework/state/state_mgr.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/g_const.h"
#include "game/net/net_settings.h"
#include "game/states/star_state_arg.h"
#include "game/states/switch/switch_mgr.h"
#include "game/test_boot_login.h"
#include "game/test_go.h"
#if MT_HAS_GAME_STAR_FLOW
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/board/ui_star_wnd.h"
#include "game/star/flow/star_logic.h"
#endif
#if MT_HAS_GAME_STAR
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/json_record.h"
#include "game/star/star_data.h"
#endif
#if MT_HAS_GAME_DATA
#include "game/data/data_mgr.h"
#endif
#if MT_HAS_GAME_CFG
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/level_cfg.h"
#endif
#if MT_HAS_GAME_NET
#include "game/net/net_mgr.h"
#endif

namespace game {

namespace {

#if MT_HAS_GAME_STAR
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
    // A field to be dumped has to be declared, named in this list and copied in DumpStarData.
    MT_RECORD(StarDataDump, PlayMode, HangUpGoOnFlag, IsLvEnd, GotScoreMult, StatCrushOpedCnt, StatGotScore,
              StatGotStarLvCnt, StatReplayedCnt, PlayingLvInfo);
};
#endif

// The test entry has no lobby: its stand-in tells the entry the way back was taken.
class TestLobbyState : public AppState {
public:
    // Registered under the lobby's own key, so code that changes to the lobby needs no special
    // case for the test entry.
    explicit TestLobbyState(TestBoot& entry) : AppState(GConst::StateKey::Lobby), _entry(entry) {}
    void OnStateEnter(const std::any&) override { _entry.OnLobbyEntered(); }

private:
    // The entry must outlive this state; InitLogic(false) destroys the state machine while the
    // entry still exists.
    TestBoot& _entry;
};

}  // namespace

#if !MT_HAS_GAME_STAR_FLOW
// Stand-ins so the owning pointers have complete types in builds without the board.
class StarTapScript {};
#endif

// Defined here, where StarTapScript is a complete type, as the unique_ptr member requires.
TestBoot::TestBoot() = default;
TestBoot::~TestBoot() = default;

void TestBoot::Start() {
    Boot::StartFramework(*this);
    StartLocalServer();
    if (const auto level = engine::CommandLine::Value("--level")) {
        try {
            size_t used = 0;
            const int id = std::stoi(*level, &used);
            // stoi stops at the first character that is no digit: for "12x" it returns 12 with
            // used at 2, while the text has 3 characters, so the value is refused. Text without a
            // number and numbers too large for an int throw by themselves and end in the same
            // handler.
            if (used != level->size()) throw std::invalid_argument(*level);
            TestLvId = id;
        } catch (...) {
            Fail("--level: \"" + *level + "\" is not a level id");
        }
    }
    // Only the presence of the option is kept here. The script itself is loaded in OnLvStarted,
    // because checking it takes the board's size.
    _scripted = engine::CommandLine::Value("--taps").has_value();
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
    // Kept in a static so that ExitCode can be read without an instance. A value other than 0 also
    // makes Update stop driving the level until the app has quit.
    s_exitCode = 2;
    if (engine::App* app = engine::App::Current()) app->RequestQuit();
}

StarGame* TestBoot::Game() const {
#if MT_HAS_GAME_STAR_FLOW
    return StarLogic::IsValidate() ? StarLogic::GetInstance()->Game() : nullptr;
#else
    return nullptr;
#endif
}

UIStarWnd* TestBoot::StarWnd() const {
#if MT_HAS_GAME_STAR_FLOW
    return StarLogic::IsValidate() ? StarLogic::GetInstance()->GameWnd() : nullptr;
#else
    return nullptr;
#endif
}

void TestBoot::Update() {
    // Runs ahead of the early returns, so the framework is still served after a failure.
    Boot::ServiceFrame();
#if MT_HAS_GAME_STAR_FLOW
    if (_quit || s_exitCode != 0) return;
    // Tried again each frame until the switch is free; ReturnToLevel clears the flag itself.
    if (_backToLevel) ReturnToLevel();
    StarLogic* logic = StarLogic::IsValidate() ? StarLogic::GetInstance() : nullptr;
    StarGame* game = Game();
    if (logic == nullptr || game == nullptr || !game->IsLoaded()) return;
    // A difference in the count marks a level entered since the last look, also when the same
    // level is entered again. PlayingLv is required because OnLvStarted reads the level's size;
    // until it is there the count stays unseen and the next frame tries again.
    if (logic->EnteredLvCount() != _seenLvCount && game->PlayingLv()) {
        _seenLvCount = logic->EnteredLvCount();
        OnLvStarted();
    }
    // The flag limits the log to one summary per level and is set first, so that the line says
    // "DeskLock". OnLvStarted clears it for the next level.
    if (!_reachedDeskLock && _seenLvCount > 0 && logic->IsOver()) {
        _reachedDeskLock = true;
        engine::Console::Log(Summary());
    }
    if (!_script) return;
    const int64_t frame = engine::App::Current() ? engine::App::Current()->FramesRun() : 0;
    // No more taps once the level is over; from there the report ends the run through Settled.
    if (!_reachedDeskLock) _script->Step(*game, frame);
    // Done when the last tap has played out; a level that ended waits for its report.
    if (!_reachedDeskLock && _script->Finished(frame) && game->Desk()->CanTap) {
        // Logged before the script is dropped, because Summary takes the number of taps from it.
        engine::Console::Log(Summary());
        _script.reset();
        if (engine::App* app = engine::App::Current()) app->RequestQuit();
    }
#endif
}

void TestBoot::OnLvStarted() {
#if MT_HAS_GAME_STAR_FLOW
    _reachedDeskLock = false;
    // Applied for each level entered, so the test attacks hold after a change of level too.
    FillTestColorAtt();
    // The script belongs to the first level alone; later levels are left to the player.
    if (_seenLvCount != 1 || !_scripted) return;
    const auto taps = engine::CommandLine::Value("--taps");
    const LvInfo& lv = *Game()->PlayingLv();
    _script = std::make_unique<StarTapScript>();
    std::string error;
    // The level's rows and columns are passed along so that the script can be held against this
    // board.
    if (!_script->Load(*taps, lv.RowCount(), lv.ColCount(), error)) {
        _script.reset();
        Fail("--taps " + *taps + ": " + error);
    }
#endif
}

void TestBoot::Settled(const std::string& outcome) {
#if MT_HAS_GAME_STAR_FLOW
    // The logic knows the level really in play, which may differ from TestLvId after a return from
    // the lobby.
    const int lvId = StarLogic::IsValidate() ? StarLogic::GetInstance()->LvCfgId() : TestLvId;
    engine::Console::Log("level " + std::to_string(lvId) + " " + outcome);
#else
    engine::Console::Log(outcome);
#endif
    _script.reset();
    if (engine::App* app = engine::App::Current()) app->RequestQuit();
}

void TestBoot::OnLobbyEntered() {
    // For a script, reaching the lobby is an outcome: it is logged and the run ends instead of
    // moving on to another level.
    if (_scripted) {
        Settled("report not accepted, back to the lobby");
        return;
    }
    engine::Console::Log("back to the lobby; the test entry goes on with the next level");
    // The curtain is still opening over the lobby: it comes down again once it has gone.
    _backToLevel = true;
}

void TestBoot::ReturnToLevel() {
    SwitchMgr* sw = SwitchMgr::GetInstance();
    // Leaves _backToLevel set, so the next Update asks again once the running switch is over.
    if (sw == nullptr || sw->IsSwitching()) return;
    _backToLevel = false;
    SwitchMgrArg arg;
    arg.TargetStateKey = GConst::StateKey::Star;
    arg.StarStateArg.Mode = StarGameMode::TestLv;
    // The fallback: TestLvId is played again unless the level data below names a waiting level
    // with an id other than 0.
    arg.StarStateArg.LevelId = TestLvId;
#if MT_HAS_GAME_DATA
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    const LevelCfgEntry* next = data && data->UserLvData ? data->UserLvData->GetWaitPlayLvCfg() : nullptr;
    if (next != nullptr && next->Id != 0) arg.StarStateArg.LevelId = next->Id;
#endif
    sw->OpenPopUp(arg);
}

std::string TestBoot::Summary() const {
#if MT_HAS_GAME_STAR_FLOW
    const StarGame* game = Game();
    if (game == nullptr || !game->PlayingLv()) return "no level";
    const LvInfo& lv = *game->PlayingLv();
    const StarData* data = StarData::IsValidate() ? StarData::GetInstance() : nullptr;
    // A line reads, for example, "level 10003 playing score 120 stars 1 crushes 4 monster 30/50
    // taps 3 frame 600". The taps are left out without a script and the frame without an app;
    // score, stars and crushes are 0 without battle data.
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
    // A second call does nothing, so the teardown runs once. Update checks the same flag and
    // leaves the level alone from then on.
    if (_quit) return;
    _quit = true;
    TestGo::HidePanel();
    // The handler holds this and would enter a level, so it goes before the logic it needs is
    // destroyed.
    TestGo::ChangeLvHandler = nullptr;
    InitLogic(false);
    fw::EngineBoot::Over();
    // Stopped last, after InitLogic has destroyed the network manager that talks to it.
    _serverLauncher.Stop();
}

// Works in both directions: true creates tables, data and network, false destroys them in the
// opposite order, with the level logic and the states, which build on them, going first.
void TestBoot::InitLogic(bool isInit) {
    if (!isInit) {
        if (_subscribed && fw::EventMgr::IsValidate())
            fw::EventMgr::GetInstance()->RemoveEventHandler(
                EventId::SyncBagDataBySvr, fw::EventHandler::Of<&TestBoot::OnSyncBagDataBySvrEvent>(this));
        _subscribed = false;
#if MT_HAS_GAME_STAR_FLOW
        // The state machine going down tells no state it left: the visit is given back first.
        StarLogic::DestroyInstance();
#endif
        SwitchMgr::DestroyInstance();
        fw::StateMgr::DestroyInstance();
        // The state belonged to the state machine just destroyed, so this pointer would dangle.
        _starState = nullptr;
#if MT_HAS_GAME_NET
        NetMgr::DestroyInstance();
#endif
        Boot::DestroyDataAndTables();
        return;
    }
    Boot::CreateTablesAndData();
#if MT_HAS_GAME_NET
    NetMgr::GetInstance();
#endif
#if MT_HAS_GAME_DATA
    // A local profile and the level, bag and attribute data from their snapshots, until the
    // test player's login answers.
    if (DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
        data != nullptr && data->Me) {
        data->Me->AccountType = 0;
        data->Me->AccountId = TestBootLogin::S_AccountId;
        data->Me->PlayerId = 88888888;
        if (data->UserLvData) data->UserLvData->Load();
        if (data->BagData) data->BagData->Load();
        if (data->UserAttData) data->UserAttData->Load();
    }
#endif
}

void TestBoot::Run() {
    fw::StateMgr* states = fw::StateMgr::GetInstance();
    if (states == nullptr) return;
    auto star = std::make_unique<StarState>();
    // The plain pointer is taken before the move hands the state to the state machine, which owns
    // it from then on.
    _starState = star.get();
    states->RegisteState(std::move(star));
    states->RegisteState(std::make_unique<TestLobbyState>(*this));
    // Subscribed before the login starts, so bag counts that arrive with its answer find the
    // handler.
    if (fw::EventMgr* bus = fw::EventMgr::GetInstance(); bus != nullptr && !_subscribed) {
        bus->AddEventHandler(EventId::SyncBagDataBySvr,
                             fw::EventHandler::Of<&TestBoot::OnSyncBagDataBySvrEvent>(this));
        _subscribed = true;
    }
#if MT_HAS_GAME_CFG
    LevelCfg* levels = CfgMgr::IsValidate() ? CfgMgr::GetInstance()->GetCfg<LevelCfg>() : nullptr;
    // Checked before the login and the change of state: an unknown id sets exit code 2 and no
    // level is entered.
    if (levels == nullptr || levels->GetEntryByKey(TestLvId) == nullptr) {
        Fail("level " + std::to_string(TestLvId) + " cannot be made");
        return;
    }
#endif
#if MT_HAS_GAME_STAR_FLOW
    // A scripted run ends with its level's report instead of a result window.
    if (_scripted)
        StarLogic::GetInstance()->EndPopUpHook = [this](bool isWin) {
            Settled(isWin ? "report accepted, won" : "report accepted, failed");
        };
#endif
    // The login runs beside the level: the report needs it only when the level ends.
    TestBootLogin::Login([](bool) {});
    StarStateArg arg;
    arg.Mode = StarGameMode::TestLv;
    arg.LevelId = TestLvId;
    states->ChangeState(GConst::StateKey::Star, arg);
    // Set before the panel is shown, so its level change has something to call from the start.
    TestGo::ChangeLvHandler = [this] { ChangeLv(); };
    TestGo::ShowPanelIfAsked();
}

void TestBoot::ChangeLv() {
#if MT_HAS_GAME_STAR_FLOW
    // TestLvId is read at the time of the call, so setting it first leads into a different level.
    if (StarLogic::IsValidate()) StarLogic::GetInstance()->EnterLv(TestLvId, StarLvBufferType::None);
#endif
}

void TestBoot::OnSyncBagDataBySvrEvent(const fw::EventArg* arg) {
#if MT_HAS_GAME_DATA
    // The test entry has no bag system: the server's counts go into the bag here.
    const auto* sync = dynamic_cast<const SyncBagDataBySvrEvent*>(arg);
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    // An empty list is skipped and the bag stays as it is; an event of another type gave null in
    // the cast and is skipped too.
    if (sync != nullptr && data != nullptr && data->BagData && !sync->ItemList.empty())
        data->BagData->SyncBySvrChange(sync->ItemList);
#else
    (void)arg;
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
    // Asked before the instance is fetched, so a dump without battle data gives an empty string.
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
    // The level is copied by value, so the dump does not depend on the live one. Without a level
    // the optional stays empty.
    if (data.PlayingLvInfo) dump.PlayingLvInfo = *data.PlayingLvInfo;
    return engine::json::ToJson(dump);
#else
    return std::string();
#endif
}

}  // namespace game
