#pragma once
// One visit to the level screen, from entering the level state to leaving it: the scene built
// over several frames, each level started on it, the level's end noticed once, reported to the
// server and, once accepted, recorded and handed to the win or fail window; from there the next
// level, a replay with a revive bonus, or the curtain back to the lobby. Everything a visit
// makes is given back when the state is left; an answer or a repeat of the report that comes
// later finds nothing to act on and is dropped.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/base/singleton.h"
#include "game/star/flow/lv_end_report.h"
#include "game/star/result/star_lv_root.h"
#include "game/star/star_game_mode.h"
#include "game/star/star_lv_buffer_type.h"
#include "protocol/lv_end_proto.h"

namespace fw {
class CorRoutine;
}

namespace game {

class StarGame;
class StarLvFailLogic;
class StarLvWinLogic;
class UIStarWnd;

class StarLogic : public fw::Singleton<StarLogic>, public StarLvRoot {
public:
    // Shown when the next level is asked for and every level has been passed.
    static constexpr const char* S_AllLvClearedTextId = "10417";

    // Takes the result instead of the win and fail windows (tests, the test entry's scripted
    // runs). Called with the result once the server has accepted the report the player waits on.
    std::function<void(bool isWin)> EndPopUpHook;

    StarLogic();
    ~StarLogic() override;

    bool Initialize() override { return true; }
    void Uninitialize() override;

    void LoadGame(int lvId, StarGameMode mode, bool isHangUpGoOn);
    void UnloadGame();
    void EnterLv(int lvId, StarLvBufferType buffer);

    void DoNextLv() override;
    void DoRePlay(StarLvBufferType buffer) override;
    void DoOverBack() override;
    StarWinUIInfo GetWinUIData() const override;
    void ShowEndPopUp();

    void TestWin(int starCount);
    void TestFail(int starCount);
    void TestChangeGrid(int x, int y, int color);

    void OnGameEvent(const std::string& eventKey, const std::any& arg);
    // Level-end reports kept from earlier (an outage, a restart) go out for the player logged in.
    void SendKeptReports() { _report.SendKept(); }

    // What tests and the test entry read.
    StarGame* Game() const { return _game.get(); }
    UIStarWnd* GameWnd() const { return _gameWnd.get(); }
    bool IsLoading() const;
    bool IsOver() const { return _isOver; }
    bool IsWin() const { return _isWin; }
    int LvCfgId() const { return _lvCfgId; }
    StarLvBufferType LvBuffer() const { return _lvBuffer; }
    // Levels started in this visit (the level routine has run).
    int EnteredLvCount() const { return _enteredLvCnt; }
    const protocol::LvEndProto::LvEndRsp& CachedRsp() const { return _cachedRsp; }
    LvEndReport& Report() { return _report; }

private:
    fw::CorRoutine LoadRoutine();
    fw::CorRoutine LvRoutine();
    void DoTestEnd(bool isWin, int starCount);
    // Records what an accepted report won; the one the player waits on also shows its result.
    void OnLvEndAccepted(const protocol::LvEndProto::LvEndReq& req, const protocol::LvEndProto::LvEndRsp& rsp,
                         bool waited);
    void OnGameWndAction(const std::string& key, const std::any& param);
    void StopRoutines();
    void DropResultLogics();

    std::unique_ptr<StarGame> _game;
    std::uint32_t _loadSession = 0;
    // Kept as well, so leaving the state stops a level still being entered.
    std::uint32_t _lvSession = 0;
    std::unique_ptr<StarLvWinLogic> _winLogic;
    std::unique_ptr<StarLvFailLogic> _failLogic;
    std::shared_ptr<UIStarWnd> _gameWnd;
    int _lvCfgId = 0;
    StarLvBufferType _lvBuffer = StarLvBufferType::None;
    bool _isOver = true;
    bool _isWin = false;
    int _enteredLvCnt = 0;
    protocol::LvEndProto::LvEndRsp _cachedRsp;
    LvEndReport _report;
};

}  // namespace game
