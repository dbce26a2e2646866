#pragma once
// The entry object: brings the framework up in a fixed order, creates the game's managers
// and systems, registers the four application states and enters the launch state. From
// then on it is the only per-frame driver of the framework; on quit it takes everything
// down in reverse.

#include "engine/scene/component.h"
#include "game/net/local_server_launcher.h"

namespace game {

class Boot : public engine::Component {
public:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

    void InitLogic(bool isInit);
    void Run();
    // A debug aid for any per-frame caller.
    void CulculateFps();
    float Fps() const { return _fps; }

    // Steps 1 to 8 of the start, shared with the test entry: survive scene changes, the
    // banners, the common managers, logging and the framework managers.
    static void StartFramework(engine::Component& entry);
    // The frame's service with the host's delta time.
    static void ServiceFrame();
    // The tables and the player data, made and taken down in this order by both entries.
    static void CreateTablesAndData();
    static void DestroyDataAndTables();
    // The local game server when the configured one is on loopback and none answers (see
    // LocalServerLauncher); a failure is one warning and the game goes on without it.
    static void StartLocalServer(LocalServerLauncher& launcher);

private:
    float _fps = 0.0f;
    int _frames = 0;
    float _lastInterval = 0.0f;
    bool _quit = false;
    // A server this entry started is stopped at quit; one found running is left alone.
    LocalServerLauncher _serverLauncher;
};

}  // namespace game
