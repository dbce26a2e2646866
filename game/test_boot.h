#pragma once
// Debug entry: boots the framework and goes straight into a test level through the level
// state, without the launch, the login screen, the SDK or the game systems. The test player
// logs in to the game server in the background, so the levels it plays are reported and kept.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "framework/event/event_arg.h"
#include "game/net/local_server_launcher.h"
#include "game/states/star_state.h"

namespace game {

class StarGame;
class StarTapScript;
class UIStarWnd;

// Starts the local game server when none answers (see LocalServerLauncher; --no-local-server
// turns it off) and stops it at quit.
// Command line: --level N plays level N; --taps FILE plays it from a tap script and quits when
// the script is done and the board is still, or once the level's report is settled after
// "DeskLock". Without a script the visit goes on: the way back to the lobby comes back into the
// next level not yet passed.
class TestBoot : public engine::Component {
public:
    int TestLvId = 10003;
    std::array<int, 5> ColorAtt{5, 5, 5, 5, 5};
    int ScoreMult = 1;

    TestBoot();
    ~TestBoot() override;

    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    void InitLogic(bool isInit);
    void Run();

    // Operations of the debug scene, invoked by hand (or from the debug panel).
    // Enters the test level again from its start, without a level bonus.
    void ChangeLv();
    // The player's colour attacks and score multiplier replaced by ColorAtt and ScoreMult.
    void FillTestColorAtt();
    // The battle data as JSON text: its mode, flags, statistics and the level in play.
    // Empty when there is no battle data.
    std::string DumpStarData() const;

    // The level state, registered with the state machine.
    StarState* State() const { return _starState; }
    // The level on screen; nullptr in builds that do not draw.
    StarGame* Game() const;
    // The level window; nullptr without the interface.
    UIStarWnd* StarWnd() const;
    // One line: the level, "DeskLock" once reached, score, star levels, monster hit points, taps.
    std::string Summary() const;
    // What the process should exit with: 0, or 2 when the command line asked for the impossible
    // (a level that cannot be made, a tap script that cannot be read or names off-board places).
    static int ExitCode() { return s_exitCode; }

    // The way back to the lobby was taken (the stand-in lobby was entered).
    void OnLobbyEntered();
    void OnSyncBagDataBySvrEvent(const fw::EventArg* arg);

private:
    void StartLocalServer();
    void Fail(const std::string& message);
    // Once a level is on the board: the test attacks and, the first time, the tap script.
    void OnLvStarted();
    void Settled(const std::string& outcome);
    void ReturnToLevel();

    StarState* _starState = nullptr;
    std::unique_ptr<StarTapScript> _script;
    LocalServerLauncher _serverLauncher;
    bool _scripted = false;
    bool _reachedDeskLock = false;
    // The way back to the lobby was taken: the curtain comes down again towards the next level.
    bool _backToLevel = false;
    int _seenLvCount = 0;
    bool _subscribed = false;
    bool _quit = false;
    inline static int s_exitCode = 0;
};

}  // namespace game
