/*
 * Runs a complete small app without a window and checks what comes out of it: presented frames,
 * clicks from injected pointer events, console errors and a screenshot read back from disk. A
 * separate test feeds good and bad lists to the screenshot plan parser. In the app test the order
 * counts: one frame runs, the taps are pushed into the backend, the remaining frames run, and the
 * results are read after End.
 */
#include "engine/app/offscreen_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/app.h"
#include "engine/core/console.h"
#include "engine/input/event_handlers.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/render/image.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

TEST(ScreenshotPlan, ParsesFrameAndPathLists) {
    struct Case {
        const char* Text;
        bool Ok;
        size_t Count;
    };
    // Frames count from 1, so 0 is refused. A refused list keeps the entries read before the bad
    // one: "3:a.png,,bad" returns false with one request in the output.
    const Case cases[] = {
        {"30:shot.png", true, 1},   {"1:a.png,60:dir/b.png", true, 2},
        {"5:C:/x.png", true, 1},    {"0:a.png", false, 0},
        {"x:a.png", false, 0},      {"10:", false, 0},
        {":a.png", false, 0},       {"12", false, 0},
        {"3:a.png,,bad", false, 1},
    };
    for (const auto& c : cases) {
        std::vector<ScreenshotRequest> out;
        EXPECT_EQ(ScreenshotPlan::Parse(c.Text, out), c.Ok) << c.Text;
        EXPECT_EQ(out.size(), c.Count) << c.Text;
    }
    // Only the first colon separates frame from path, so the colon after a drive letter stays in
    // the path.
    std::vector<ScreenshotRequest> out;
    ScreenshotPlan::Parse("5:C:/x.png", out);
    EXPECT_EQ(out[0].Frame, 5);
    EXPECT_EQ(out[0].Path, "C:/x.png");
}

// The entry of a tiny game: a green camera and a full-screen button counting clicks.
int g_clicks = 0;
struct Clicks : Component, IPointerClickHandler {
    void OnPointerClick(PointerEventData&) override { ++g_clicks; }
};

struct TinyGame : Component {
    void Start() override {
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->BackgroundColor = {0, 1, 0, 1};
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        GameObject* btn = GameObject::Create("Button", canvas);
        auto* rt = btn->AddComponent<RectTransform>();
        // Anchors from 0 to 0.5 with no extra size stretch the button over the left half, 32 of
        // the 64 pixels in the test below, so x = 10 hits it and x = 50 misses.
        rt->SetAnchors({0, 0}, {0.5f, 1});
        rt->SetSizeDelta({0, 0});
        btn->AddComponent<Image>()->SetColor({0, 0, 1, 1});
        btn->AddComponent<Clicks>();
    }
};

TEST(OffscreenBackend, DrawsEveryFrameFeedsThePointerAndWritesTheAskedFrame) {
    namespace fs = std::filesystem;
    // A folder of this process: builds running side by side each write their own picture.
    fs::path shot = fs::temp_directory_path() / ("mt_offscreen_" + std::to_string(::getpid())) / "frame3.png";
    // Process ids are reused, and a picture left by an earlier run could pass for a fresh one.
    fs::remove_all(shot.parent_path());
    AppOptions opt;
    opt.Headless = true;
    opt.VirtualClock = true;
    opt.Frames = 5;
    opt.Width = 64;
    opt.Height = 32;
    // Frame 9 never comes in a run of five: the run says so instead of leaving the picture out silently.
    const fs::path late = shot.parent_path() / "frame9.png";
    opt.Screenshot = "3:" + shot.string() + ",9:" + late.string();
    auto backend = std::make_unique<OffscreenBackend>();
    // Ownership moves into the app, so this pointer is kept for pushing events and reading the
    // frame count while the app is in scope.
    OffscreenBackend* raw = backend.get();
    App app(opt, std::move(backend));
    g_clicks = 0;
    ASSERT_TRUE(app.Begin([](GameObject& boot) -> Component* { return boot.AddComponent<TinyGame>(); }));
    // One frame runs before the taps, so that TinyGame has built its button when they are handled.
    ASSERT_TRUE(app.Frame());
    // A tap on the left half (the button) and one on the right half (nothing).
    for (float x : {10.0f, 50.0f}) {
        AppEvent down;
        down.Type = AppEventType::PointerDown;
        down.Position = {x, 16};
        AppEvent up = down;
        up.Type = AppEventType::PointerUp;
        raw->PushEvent(down);
        raw->PushEvent(up);
    }
    // Capturing starts before the remaining frames and End, so the error is caught whichever of
    // them reports it.
    ConsoleCapture console;
    while (app.Frame()) {
    }
    app.End();
    EXPECT_EQ(raw->FramesPresented(), 5);
    EXPECT_TRUE(
        console.Contains(ConsoleLevel::Error, "before frame 9; " + late.string() + " was not written"));
    EXPECT_FALSE(console.Contains(ConsoleLevel::Error, "frame3.png"));
    EXPECT_FALSE(fs::exists(late));
    EXPECT_EQ(g_clicks, 1);
    Texture img = LoadPng(shot.string());
    ASSERT_EQ(img.Width, 64);
    ASSERT_EQ(img.Height, 32);
    // Setting the alpha bits on both sides leaves only the colour to compare: blue button on the
    // left, green camera background on the right.
    EXPECT_EQ(img.At(10, 16) | 0xFF000000u, 0xFF0000FFu);
    EXPECT_EQ(img.At(50, 16) | 0xFF000000u, 0xFF00FF00u);
    fs::remove_all(shot.parent_path());
}

}  // namespace
}  // namespace engine
