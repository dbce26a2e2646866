// How long a returning player waits for the lobby, and how much memory a level takes.
//
//   lobby_start_bench            one start, headless
//   lobby_start_bench --draw     the same, every frame drawn offscreen as a window would be
//
// The game server runs before the clock starts (a fresh SQLite file, started here). The client
// runs headless on the virtual clock, so the fixed waits of the design (two seconds of the
// launch screen, the curtain's timers) cost only the frames they span, not their seconds. The
// lobby is interactive once the curtain over it has opened. Then "Fight" is pressed and the
// level plays a while; the peak resident memory of the process is read there.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/app/offscreen_backend.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "framework/state/state_mgr.h"
#include "game/boot.h"
#include "game/g_const.h"
#include "game/net/local_server_launcher.h"
#include "game/net/net_settings.h"
#include "game/states/launch_state.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/switch/switch_mgr.h"

namespace {

using Clock = std::chrono::steady_clock;

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

long PeakRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool InLobby() {
    return fw::StateMgr::IsValidate() &&
           fw::StateMgr::GetInstance()->CurrentState() == game::GConst::StateKey::Lobby &&
           !game::SwitchMgr::GetInstance()->IsSwitching();
}

// The launch screen's time, or the curtain's.
bool Waiting() {
    if (!fw::StateMgr::IsValidate()) return false;
    if (fw::StateMgr::GetInstance()->CurrentState() == game::GConst::StateKey::Launch) return true;
    return game::SwitchMgr::GetInstance()->IsSwitching();
}

}  // namespace

int main(int argc, char** argv) {
    const bool draw = argc > 1 && std::string(argv[1]) == "--draw";
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("mt_lobby_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "config");
    engine::Paths::SetCacheDir((root / "cache").string());
    engine::Paths::SetConfigDir((root / "config").string());
    engine::Paths::SetDataDir((root / "data").string());
    engine::Paths::SetContentDir(std::string(MT_BENCH_SOURCE_DIR) + "/content");
    // A returning player: the consent was given on an earlier start.
    engine::Settings::SetInt(game::LaunchState::kFirstLoginKey, 1);
    engine::Settings::Save();

    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort());
    game::LocalServerLauncher server;
    game::LocalServerLauncher::Options options;
    options.ServerBinary = MT_SERVER_BINARY;
    std::string error;
    if (server.EnsureRunning(url, options, error) != game::LocalServerLauncher::Outcome::Started) {
        std::fprintf(stderr, "the game server did not start: %s\n", error.c_str());
        return 1;
    }
    game::NetSettings settings = game::NetSettings::Defaults();
    settings.game_server_url = url;
    settings.time_server_url = url + "/time";
    game::NetSettings::SetCurrent(settings);
    ::setenv("MT_LOCAL_SERVER", "0", 1);

    const Clock::time_point clientStart = Clock::now();
    engine::AppOptions o;
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    std::unique_ptr<engine::AppBackend> backend;
    if (draw) {
        backend = std::make_unique<engine::OffscreenBackend>();
    } else {
        backend = std::make_unique<engine::HeadlessBackend>();
    }
    engine::App app(o, std::move(backend));
    app.Begin([](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); });
    int frames = 0;
    // Frames that only wait out a fixed time of the design (the launch screen's two seconds,
    // the curtain closing and opening) are left out of the work.
    Clock::duration waited{};
    while (!InLobby() && frames < 100000) {
        const bool waitingBefore = Waiting();
        const Clock::time_point t = Clock::now();
        if (!app.Frame()) break;
        if (waitingBefore && Waiting()) waited += Clock::now() - t;
        ++frames;
    }
    const Clock::time_point lobby = Clock::now();
    if (!InLobby()) {
        std::fprintf(stderr, "no lobby after %d frames\n", frames);
        return 1;
    }
    const long lobbyRss = PeakRssKb();

    auto* state =
        dynamic_cast<game::LobbyState*>(fw::StateMgr::GetInstance()->GetState(game::GConst::StateKey::Lobby));
    if (state != nullptr && state->LobbyWnd() != nullptr) state->LobbyWnd()->OnAction("Fight", {});
    // Into the level and some seconds of it.
    for (int i = 0; i < 60 * 6 && app.Frame(); ++i) {
    }
    const std::string inLevel = fw::StateMgr::GetInstance()->CurrentState();
    const long levelRss = PeakRssKb();
    app.End();
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);

    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf(
        "%s: the client's start to an interactive lobby %.1f ms without the fixed waits (%.1f ms with "
        "them, %d frames)\n",
        draw ? "drawn" : "headless", ms(lobby - clientStart - waited), ms(lobby - clientStart), frames);
    std::printf("peak resident memory: %.1f MB in the lobby, %.1f MB in %s\n", lobbyRss / 1024.0,
                levelRss / 1024.0, inLevel.c_str());
    return 0;
}
