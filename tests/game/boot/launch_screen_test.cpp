#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/console.h"
#include "engine/scene/game_object.h"
#include "framework/state/state_mgr.h"
#include "game/boot.h"
#include "game/g_const.h"
#include "game/states/launch_state.h"
#if MT_HAS_UI
#include "game/states/launch/ui_launch_wnd.h"
#endif
#include "tests/engine/core/process_dir.h"

namespace {

// The client starts on its launch screen: the window loads whole (every component kind of it
// registered, every property understood) and goes away when the state is left.
TEST(LaunchScreenTest, HeadlessStartShowsTheLaunchScreenAndLeavingReleasesIt) {
    engine::ConsoleCapture console;
    engine::AppOptions o;
    o.CacheDir = testutil::ProcessDir("mt_launch_screen_test_cache").string();
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    o.Frames = 10;
    engine::App app(o, std::make_unique<engine::HeadlessBackend>());
    ASSERT_TRUE(app.Begin(
        [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); }));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.Frame());

    fw::StateMgr* states = fw::StateMgr::GetInstance();
    ASSERT_EQ(game::GConst::StateKey::Launch, states->CurrentState());
    auto* launch = dynamic_cast<game::LaunchState*>(states->GetState(game::GConst::StateKey::Launch));
    ASSERT_NE(nullptr, launch);
    EXPECT_FALSE(console.Contains(game::LaunchState::kLaunchWndPath));
    EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
#if MT_HAS_UI
    ASSERT_NE(nullptr, launch->LaunchForm());
    engine::Ref<engine::GameObject> form = launch->LaunchForm()->Go();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->ActiveInHierarchy());

    states->ChangeState(game::GConst::StateKey::Login);
    ASSERT_TRUE(app.Frame());
    EXPECT_EQ(nullptr, launch->LaunchForm());
    EXPECT_FALSE(form);  // released for good: the launch screen is not kept for reuse
#else
    EXPECT_EQ(nullptr, launch->LaunchForm());
#endif
    app.End();
}

}  // namespace
