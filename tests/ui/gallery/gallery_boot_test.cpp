#include "game/gallery_boot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/core/console.h"
#include "framework/base/lum_log.h"
#include "tests/engine/core/process_dir.h"
#include "ui/wnd/ugui_root.h"

namespace game {
namespace {

// The gallery turns through every page on its own with the packaged windows, and nothing it
// opens reports a fault.
TEST(GalleryBootTest, TurnsEveryPageWithoutAFault) {
    engine::AppOptions o;
    o.CacheDir = testutil::ProcessDir("mt_gallery_test_cache").string();
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    o.Frames = 600;
    engine::ConsoleCapture capture;
    engine::App app(o, std::make_unique<engine::HeadlessBackend>());
    GalleryBoot* gallery = nullptr;
    ASSERT_TRUE(app.Begin([&](engine::GameObject& go) -> engine::Component* {
        gallery = go.AddComponent<GalleryBoot>();
        return gallery;
    }));
    std::set<int> pages;
    int mostWindows = 0;
    // The boot silences the logger; errors must show here. The pages come round again.
    ASSERT_TRUE(app.Frame());
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    while (app.Frame()) {
        pages.insert(gallery->CurrentPage());
        if (ui::UGUIRoot::IsValidate())
            mostWindows = std::max(mostWindows, ui::UGUIRoot::GetInstance()->WndCount());
    }
    app.End();
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    EXPECT_EQ(pages.size(), static_cast<size_t>(GalleryBoot::PageCount));
    EXPECT_GE(mostWindows, 3);  // the widgets under the bubble and the waiting indicator
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 0);
    EXPECT_FALSE(capture.Contains("unknown property"));
}

}  // namespace
}  // namespace game
