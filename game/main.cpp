// The client: the game on the frame loop, headless or in a window.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/build_info.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "game/boot.h"
#include "game/test_boot.h"
#if MT_HAS_UI
#include "game/gallery_boot.h"
#endif
#if MT_HAS_RENDER_BACKENDS
#include "engine/app/offscreen_backend.h"
#endif
#if MT_HAS_AUDIO_SDL
#include "engine/audio/audio_device.h"
#include "engine/audio/sdl_mixer_backend.h"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: monstertiles [options]\n"
    "  --headless            no window and no drawing (the default when there is no display)\n"
    "  --backend NAME        frame loop backend (headless, window)\n"
    "  --frames N            quit after N frames\n"
    "  --virtual-clock       fixed time step per frame, no sleeping\n"
    "  --fixed-dt S          virtual clock step in seconds (default 1/60)\n"
    "  --fps N               pacing of the real clock (default 60)\n"
    "  --seed N              seed of the random generator\n"
    "  --cache-dir DIR       logs, snapshots, overrides and downloads\n"
    "  --fresh-profile       a new player: temporary cache, config and data folders, removed\n"
    "                        at exit\n"
    "  --width W --height H  screen size in pixels (default 720 x 1280)\n"
    "  --log-level LEVEL     debug, warning or error (default: nothing written)\n"
    "  --screenshot N:FILE   save presented frame N as a PNG (several: comma-separated)\n"
    "  --screenshot-frame N --screenshot-path FILE  the same for one frame\n"
    "  --server-url URL      game server (also --time-url, --avatar-url, --ca-file,\n"
    "                        --net-settings FILE; see docs/network.md)\n"
    "  --test-boot           start straight into the test level (and the local game server\n"
    "                        when none answers; --no-local-server, --server-binary PATH)\n"
    "  --gallery             turn pages of sample windows, widgets and lists\n"
    "  --debug-panel         the debug panel: command and count fields, run and replay buttons\n"
    "  --level N             the level the test entry plays (default 10003)\n"
    "  --taps FILE           play it from a tap script (\"FRAME ROW COL\" or \"FRAME auto\" a line)\n"
    "  --language NAME       language of the texts (Chinese, English or a key: cn, en)\n"
    "  --mute                no sound (--headless is always silent)\n"
    "  --version             print the version and exit\n"
    "  --help                this text\n";

// Ctrl+C or a termination request quits as the window's close button does, so the
// settings are saved and everything goes down in order. A second Ctrl+C ends at once.
void OnQuitSignal(int) { engine::Device::Quit(); }

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts the default action back as the handler is entered, separately for each
    // signal. A second SIGINT therefore kills the process, while a first SIGTERM after one SIGINT
    // still goes through OnQuitSignal.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A variable that is set but empty counts as no display, the same as one that is missing.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// --fresh-profile: the run plays as a new player in folders of its own, gone at exit.
class FreshProfile {
public:
    // Makes the temporary root and points the cache, config and data paths into it. On failure it
    // returns false with the paths untouched, and main then exits with 1.
    bool Make() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "monstertiles-profile-XXXXXX").string();
        // mkdtemp needs a writable buffer that ends in six X characters; it overwrites them in
        // place, so afterwards pattern holds the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            engine::Console::Error("--fresh-profile: no temporary folder could be made");
            return false;
        }
        // Set only once the folder exists. An empty root is how the destructor and main tell that
        // no fresh profile is in use.
        _root = pattern;
        const std::filesystem::path root(pattern);
        engine::Paths::SetCacheDir((root / "cache").string());
        engine::Paths::SetConfigDir((root / "config").string());
        engine::Paths::SetDataDir((root / "data").string());
        engine::Console::Log("A fresh profile in " + pattern + " (removed at exit)");
        return true;
    }
    const std::string& Root() const { return _root; }
    ~FreshProfile() {
        if (_root.empty()) return;
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing
        // filesystem_error, which would end the process if it left a destructor.
        std::filesystem::remove_all(_root, ec);
    }

private:
    std::string _root;
};

}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine::Set(argc, argv);
    if (engine::CommandLine::Has("--help")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (engine::BuildInfo::PrintIfAsked(argc, argv, "monstertiles")) return 0;
#if MT_HAS_RENDER_BACKENDS
    engine::RegisterRenderBackends();
#endif
#if MT_HAS_AUDIO_SDL
    engine::AudioDevice::SetBackendFactory(&engine::MakeSdlMixerBackend);
#endif
    FreshProfile fresh;
    if (engine::CommandLine::Has("--fresh-profile") && !fresh.Make()) return 1;
    engine::AppOptions options = engine::AppOptions::FromCommandLine();
    if (!fresh.Root().empty()) options.CacheDir = engine::Paths::CacheDir();
    if (!engine::AppBackendRegistry::Has(options.BackendName())) {
        engine::Console::Warning("No \"" + options.BackendName() +
                                 "\" backend in this build; running headless.");
        options.Headless = true;
        options.Backend = "headless";
    }
    // Without a screen a window would open nowhere: play headless and say so.
    if (options.BackendName() == "window" && !engine::CommandLine::Has("--backend") && !HasDisplay()) {
        engine::Console::Warning(
            "No display (DISPLAY and WAYLAND_DISPLAY are unset): running headless; press Ctrl+C to quit.");
        options.Headless = true;
        options.Backend = "headless";
    }
    InstallQuitSignals();
    engine::App app(options);
    if (engine::CommandLine::Has("--test-boot")) {
        const int rc = app.Run<game::TestBoot>();
        return rc != 0 ? rc : game::TestBoot::ExitCode();
    }
#if MT_HAS_UI
    if (engine::CommandLine::Has("--gallery")) return app.Run<game::GalleryBoot>();
#endif
    return app.Run<game::Boot>();
}
