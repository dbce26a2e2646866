#include "engine/app/window_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/app/app_options.h"
#include "engine/input/event_handlers.h"
#include "engine/input/event_system.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"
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

// Hears the wheel on its object.
class WheelProbe : public Component, public IScrollHandler {
public:
    void OnScroll(PointerEventData& e) override { Seen.push_back(e.ScrollDelta); }
    std::vector<Vector2> Seen;
};

TEST(WindowBackend, TheMouseWheelReachesWhatLiesUnderThePointer) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    AppOptions opt;
    opt.Width = 90;
    opt.Height = 160;
    WindowBackend backend;
    ASSERT_TRUE(backend.Init(opt));
    Scene scene{"Wheel"};
    Scene::SetCurrent(&scene);
    auto* events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>()->Mode = RenderMode::ScreenSpaceOverlay;
    canvas->AddComponent<GraphicRaycaster>();
    // A scroll receiver over the lower half of the window.
    GameObject* lower = GameObject::Create("Lower", canvas);
    auto* rt = lower->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 0.5f});
    rt->SetSizeDelta({0, 0});
    lower->AddComponent<Image>();
    auto* probe = lower->AddComponent<WheelProbe>();

    // The dummy driver has no high-DPI scaling: window points are pixels.
    const int ww = backend.ScreenWidth(), wh = backend.ScreenHeight();
    auto turn = [&](int windowY, float steps) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.y = static_cast<Sint32>(steps);
        ev.wheel.preciseY = steps;
        ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
        ev.wheel.mouseX = ww / 2;
        ev.wheel.mouseY = windowY;
#else
        SDL_WarpMouseInWindow(nullptr, ww / 2, windowY);
#endif
        SDL_PushEvent(&ev);
        std::vector<AppEvent> out;
        backend.PollEvents(out);
        events->ProcessQueued();
        return out;
    };
    // Window rows count from the top: three quarters down is the lower half.
    std::vector<AppEvent> out = turn(wh * 3 / 4, -1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Type, AppEventType::Scroll);
    EXPECT_EQ(out[0].Scroll, Vector2(0, -1));
    EXPECT_LT(out[0].Position.y, backend.ScreenHeight() / 2.0f);
    EXPECT_EQ(probe->Seen, std::vector<Vector2>{Vector2(0, -1)});
    // Over the upper half nothing hears it.
    turn(wh / 4, 2);
    EXPECT_EQ(probe->Seen.size(), 1u);

    scene.Reset();
    Scene::SetCurrent(nullptr);
    backend.Shutdown();
}

}  // namespace
}  // namespace engine
