// The client: the game on the frame loop, headless or in a window.

#include <cstdio>
#include <string>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "game/boot.h"
#include "game/test_boot.h"
#if MT_HAS_RENDER_BACKENDS
#include "engine/app/offscreen_backend.h"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: monstertiles [options]\n"
    "  --headless            no window and no drawing\n"
    "  --backend NAME        frame loop backend (headless, window)\n"
    "  --frames N            quit after N frames\n"
    "  --virtual-clock       fixed time step per frame, no sleeping\n"
    "  --fixed-dt S          virtual clock step in seconds (default 1/60)\n"
    "  --fps N               pacing of the real clock (default 60)\n"
    "  --seed N              seed of the random generator\n"
    "  --cache-dir DIR       logs, snapshots, overrides and downloads\n"
    "  --width W --height H  screen size in pixels (default 720 x 1280)\n"
    "  --log-level LEVEL     debug, warning or error (default: nothing written)\n"
    "  --screenshot N:FILE   save presented frame N as a PNG (several: comma-separated)\n"
    "  --test-boot           start straight into the test level\n"
    "  --help                this text\n";

}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine::Set(argc, argv);
    if (engine::CommandLine::Has("--help")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
#if MT_HAS_RENDER_BACKENDS
    engine::RegisterRenderBackends();
#endif
    engine::AppOptions options = engine::AppOptions::FromCommandLine();
    if (!engine::AppBackendRegistry::Has(options.BackendName())) {
        engine::Console::Warning("No \"" + options.BackendName() + "\" backend in this build; running headless.");
        options.Headless = true;
        options.Backend = "headless";
    }
    engine::App app(options);
    if (engine::CommandLine::Has("--test-boot")) return app.Run<game::TestBoot>();
    return app.Run<game::Boot>();
}
