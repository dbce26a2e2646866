#include "game/star/flow/star_logic.h"

#include <utility>

#include "framework/base/lum_log.h"
#include "framework/event/event_mgr.h"
#include "framework/schedule/cor_mgr.h"
#include "game/cfg/level_cfg.h"
#include "game/data/data_mgr.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/g_const.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_monster.h"
#include "game/star/board/ui_star_wnd.h"
#include "game/star/flow/lv_end_req_maker.h"
#include "game/star/flow/star_win_ui_maker.h"
#include "game/star/star_data.h"
#include "game/states/switch/switch_mgr.h"
#include "localize/localize_mgr.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ui_wnd_helper.h"
#if MT_HAS_GAME_STAR_RESULT
#include "game/star/result/star_lv_fail_logic.h"
#include "game/star/result/star_lv_win_logic.h"
#else
namespace game {
// Until the result windows exist: complete types for the owning pointers.
class StarLvWinLogic {};
class StarLvFailLogic {};
}  // namespace game
#endif

namespace game {

namespace {

// The crush the debug win and fail add, so the report carries one.
constexpr int kTestCrushColor = 1;
constexpr int kTestCrushCnt = 3;

// Gives null when there is no battle data, so a late call does not bring it back through
// GetInstance, which LoadRoutine uses to make it.
StarData* Data() { return StarData::IsValidate() ? StarData::GetInstance() : nullptr; }

DataMgr* Player() { return DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr; }

}  // namespace

StarLogic::StarLogic() {
    _report.OnAccepted = [this](const LvEndReport::Req& req, const LvEndReport::Rsp& rsp, bool waited) {
        OnLvEndAccepted(req, rsp, waited);
    };
    _report.OnGiveUp = [this] { DoOverBack(); };
    // The result is kept and sent later: the player goes on from the lobby.
    _report.OnKept = [this] { DoOverBack(); };
}

// Defined here because the owning pointers need the complete types, which the header only
// declares.
StarLogic::~StarLogic() = default;

// Gives back the scene, routines, report and windows as UnloadGame does, but leaves the battle
// data alone.
void StarLogic::Uninitialize() {
    StopRoutines();
    _report.Cancel();
    if (_game) _game->Unload();
    _game.reset();
    ui::UIWndHelper::DisposeWndClass(_gameWnd);
    DropResultLogics();
}

bool StarLogic::IsLoading() const {
    return _loadSession != 0 && fw::CorMgr::IsValidate() &&
           fw::CorMgr::GetInstance()->IsSessionAlive(_loadSession);
}

void StarLogic::LoadGame(int lvId, StarGameMode mode, bool isHangUpGoOn) {
    // Entered again without leaving: the previous visit goes first.
    if (_game) UnloadGame();
    _lvCfgId = lvId;
    _lvBuffer = StarLvBufferType::None;
    // No level runs yet, so a lock event during loading is ignored until EnterLv lowers the flag.
    _isOver = true;
    _enteredLvCnt = 0;
    _game = std::make_unique<StarGame>();
    _game->Init([this](const std::string& key, const std::any& arg) { OnGameEvent(key, arg); });
#if MT_HAS_GAME_STAR_RESULT
    _winLogic = std::make_unique<StarLvWinLogic>();
    _winLogic->Init(*this);
    _failLogic = std::make_unique<StarLvFailLogic>();
    _failLogic->Init(*this);
#endif
    if (StarData* data = StarData::GetInstance()) {
        data->PlayMode = mode;
        data->HangUpGoOnFlag = isHangUpGoOn;
    }
    fw::CorMgr* cor = fw::CorMgr::GetInstance();
    if (cor == nullptr) return;
    // The id check ties the callback to the current load: once StopRoutines has zeroed
    // _loadSession, the end of an old session no longer matches and enters no level.
    _loadSession = cor->StartSession(LoadRoutine(), [this](std::uint32_t id) {
        if (id != _loadSession) return;
        _loadSession = 0;
        EnterLv(_lvCfgId, StarLvBufferType::None);
    });
}

fw::CorRoutine StarLogic::LoadRoutine() {
    co_await fw::WaitForFrames{1};
    // A previous visit destroyed the battle data; this one makes it again.
    StarData::GetInstance();
    co_await fw::WaitForFrames{1};
    if (_game) co_await _game->Load();
}

void StarLogic::UnloadGame() {
    // Routines first: they hold the scene's parts. The battle data goes after the scene, whose
    // parts still read it while they leave.
    StopRoutines();
    _report.Cancel();
    if (_game) _game->Unload();
    _game.reset();
    StarData::DestroyInstance();
    ui::UIWndHelper::DisposeWndClass(_gameWnd);
    DropResultLogics();
    _isOver = true;
}

// The ids are zeroed before the sessions are stopped, so an end callback run by the stop finds no
// match and cannot call EnterLv on a scene being taken down.
void StarLogic::StopRoutines() {
    if (fw::CorMgr::IsValidate()) {
        fw::CorMgr* cor = fw::CorMgr::GetInstance();
        const std::uint32_t load = std::exchange(_loadSession, 0);
        const std::uint32_t lv = std::exchange(_lvSession, 0);
        if (load != 0) cor->StopSession(load);
        if (lv != 0) cor->StopSession(lv);
    }
    _loadSession = _lvSession = 0;
}

void StarLogic::DropResultLogics() {
#if MT_HAS_GAME_STAR_RESULT
    // UnInit comes before the pointers are released, while both objects still exist.
    if (_winLogic) _winLogic->UnInit();
    if (_failLogic) _failLogic->UnInit();
#endif
    _winLogic.reset();
    _failLogic.reset();
}

// Start of every level, whether first, next or replayed. The window is made once and reused, while
// the report and any level routine still running belong to the previous level and are stopped.
// Without a scene nothing happens.
void StarLogic::EnterLv(int lvId, StarLvBufferType buffer) {
    if (!_game) return;
    if (!_gameWnd) {
        _gameWnd = ui::UIWndHelper::CreateWndClass<UIStarWnd>(
            [this](const std::string& key, const std::any& param) { OnGameWndAction(key, param); });
    }
    _isOver = false;
    _lvCfgId = lvId;
    _lvBuffer = buffer;
    _report.Cancel();
    _game->QuitLv();
    fw::CorMgr* cor = fw::CorMgr::GetInstance();
    if (cor == nullptr) return;
    if (_lvSession != 0) cor->StopSession(_lvSession);
    _lvSession = cor->StartSession(LvRoutine(), [this](std::uint32_t id) {
        // Only the current session may clear the id; an older one ending late must not erase the
        // id StopRoutines needs.
        if (id == _lvSession) _lvSession = 0;
    });
}

fw::CorRoutine StarLogic::LvRoutine() {
    co_await fw::WaitForFrames{1};
    StarData* data = StarData::GetInstance();
    if (data == nullptr || !data->LoadLv(_lvCfgId, _lvBuffer)) {
        fw::LumLog::LogE("StarLogic: level " + std::to_string(_lvCfgId) + " cannot be made");
        // An empty board with nothing to tap would hold the player forever: back to the lobby.
        DoOverBack();
        co_return;
    }
    // Counted only after LoadLv succeeded, so a level that cannot be made is left out.
    ++_enteredLvCnt;
    if (_game) co_await _game->EnterLv();
    co_await fw::WaitForFrames{1};
}

void StarLogic::OnGameWndAction(const std::string&, const std::any&) {
    // The level window reports nothing the visit acts on: its settings go through the event bus.
}

void StarLogic::OnGameEvent(const std::string& eventKey, const std::any&) {
    if (eventKey != StarDesk::S_DeskLockKey || _isOver) return;
    _isOver = true;
    StarMonster* monster = _game ? _game->Monster() : nullptr;
    _isWin = monster != nullptr && monster->IsDied;
    StarData* data = Data();
    if (data == nullptr) return;
    data->EndLv();
    const int lvId = data->PlayingLvInfo ? data->PlayingLvInfo->CfgId : _lvCfgId;
    DataMgr* player = Player();
    const int playerId = player && player->Me ? player->Me->PlayerId : 0;
    _report.Begin(LvEndReqMaker::Make(*data, playerId, lvId, _isWin));
}

void StarLogic::OnLvEndAccepted(const protocol::LvEndProto::LvEndReq& req,
                                const protocol::LvEndProto::LvEndRsp& rsp, bool waited) {
    // What the report says, not the level in play: a kept report may be of another run.
    DataMgr* player = Player();
    if (req.is_success != 0 && player && player->UserLvData)
        player->UserLvData->RecordUserPassedLv(req.stage_id, req.star_level);
    if (rsp.player_source_data && fw::EventMgr::IsValidate()) {
        SyncBagDataBySvrEvent sync;
        sync.ItemList = StarWinUIMaker::ToPropItems(*rsp.player_source_data);
        fw::EventMgr::GetInstance()->SendEvent(EventId::SyncBagDataBySvr, &sync);
    }
    if (!waited) return;
    _cachedRsp = rsp;
    ShowEndPopUp();
}

void StarLogic::ShowEndPopUp() {
    // With a hook set, nothing moves on by itself: the hook's owner must call DoNextLv, DoRePlay
    // or DoOverBack.
    if (EndPopUpHook) {
        EndPopUpHook(_isWin);
        return;
    }
#if MT_HAS_GAME_STAR_RESULT
    if (_isWin) {
        if (_winLogic) _winLogic->DoWin();
    } else if (_failLogic) {
        _failLogic->DoFail();
    }
#else
    // Without the result windows the player goes on at once: the next level after a win, the
    // same level again after a fail.
    if (_isWin) {
        DoNextLv();
    } else {
        DoRePlay(StarLvBufferType::None);
    }
#endif
}

StarWinUIInfo StarLogic::GetWinUIData() const {
    const StarData* data = StarData::IsValidate() ? StarData::GetInstance() : nullptr;
    return StarWinUIMaker::Make(_cachedRsp, data ? data->StatGotStarLvCnt : 0);
}

void StarLogic::DoNextLv() {
    // The replay count belongs to one level, so moving on starts it again from 0.
    if (StarData* data = Data()) data->StatReplayedCnt = 0;
    DataMgr* player = Player();
    const LevelCfgEntry* next =
        player && player->UserLvData ? player->UserLvData->GetWaitPlayLvCfg() : nullptr;
    if (next == nullptr || next->Id == 0) {
        // Every level passed: no level to start, so the player is told and goes back.
        if (ui::UICommon::IsValidate() && localize::LocalizeMgr::IsValidate())
            ui::UICommon::GetInstance()->ShowBubble(
                localize::LocalizeMgr::GetInstance()->GetTextById(S_AllLvClearedTextId));
        DoOverBack();
        return;
    }
    EnterLv(next->Id, StarLvBufferType::None);
}

void StarLogic::DoRePlay(StarLvBufferType buffer) {
    StarData* data = Data();
    if (data) ++data->StatReplayedCnt;
    // The level in the battle data comes first; _lvCfgId stands in when there is none.
    const int lvId = data && data->PlayingLvInfo ? data->PlayingLvInfo->CfgId : _lvCfgId;
    EnterLv(lvId, buffer);
}

// Only opens the switch with the lobby as its target. The scene and battle data stay until
// UnloadGame.
void StarLogic::DoOverBack() {
    SwitchMgrArg arg;
    arg.TargetStateKey = GConst::StateKey::Lobby;
    if (SwitchMgr* sw = SwitchMgr::GetInstance()) sw->OpenPopUp(arg);
}

void StarLogic::TestWin(int starCount) { DoTestEnd(true, starCount); }

void StarLogic::TestFail(int starCount) { DoTestEnd(false, starCount); }

// Ends the level through the desk lock event, so a test result is reported like a played one. The
// crush, the monster's state and the star count must be set before the event, because OnGameEvent
// and the report read them.
void StarLogic::DoTestEnd(bool isWin, int starCount) {
    StarData* data = Data();
    StarMonster* monster = _game ? _game->Monster() : nullptr;
    if (data == nullptr || monster == nullptr) return;
    OneCrushOpRecord crush;
    crush.CrushColorIdArray = {kTestCrushColor};
    crush.CrushColorCntArray = {kTestCrushCnt};
    crush.TotalCrushCnt = kTestCrushCnt;
    data->StatCrushOpRecordList.push_back(std::move(crush));
    monster->IsDied = isWin;
    data->StatGotStarLvCnt = starCount;
    _game->DealInnerEvent(StarDesk::S_DeskLockKey);
}

// x runs over rows and y over columns: with 8 rows and 6 columns, (7, 5) is the last place and (5,
// 7) is ignored.
void StarLogic::TestChangeGrid(int x, int y, int color) {
    LvInfo* lv = _game ? _game->PlayingLv().get() : nullptr;
    if (lv == nullptr || x < 0 || y < 0 || x >= lv->RowCount() || y >= lv->ColCount()) return;
    // Only the cell's colour: its look stays as it was.
    if (GridInfo* grid = lv->GetGrid(x, y)) grid->CurBindCfgInfo.CfgColorId = color;
}

}  // namespace game
