#include "engine/app/window_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/app_options.h"
#include "engine/render/texture.h"
#include "tests/engine/core/process_dir.h"

namespace engine {
namespace {

// Without a display SDL's dummy video driver still opens a window and a software renderer, so
// the windowed backend runs its whole frame path here.
TEST(WindowBackend, OpensPresentsAndTakesAScreenshotWithoutADisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    namespace fs = std::filesystem;
    fs::path shot = testutil::ProcessDir("mt_window") / "frame2.png";
    fs::remove_all(shot.parent_path());
    AppOptions opt;
    opt.Width = 90;
    opt.Height = 160;
    opt.Screenshot = "2:" + shot.string();
    WindowBackend backend;
    ASSERT_TRUE(backend.Init(opt));
    EXPECT_GT(backend.ScreenWidth(), 0);
    EXPECT_GT(backend.ScreenHeight(), 0);
    std::vector<AppEvent> events;
    for (int i = 0; i < 3; ++i) {
        backend.PollEvents(events);
        backend.BeginFrame();
        backend.EndFrame();
        backend.Present();
    }
    backend.Shutdown();
    Texture img = LoadPng(shot.string());
    EXPECT_EQ(img.Width, backend.ScreenWidth());
    EXPECT_EQ(img.Height, backend.ScreenHeight());
    fs::remove_all(shot.parent_path());
}

}  // namespace
}  // namespace engine
