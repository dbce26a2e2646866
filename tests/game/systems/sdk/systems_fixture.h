#pragma once
// The framework booted headless under the virtual clock, as the game boots it, with the
// packaged windows and texts; a test adds the game managers and systems it needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/console.h"
#include "framework/base/lum_log.h"
#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "tests/engine/core/process_dir.h"
#include "tests/game/systems/sdk/wnd_taps.h"

namespace game::testing {

// The framework half of the boot; the test's own start and stop run inside it.
class SystemsEntry : public engine::Component {
public:
    std::function<void()> OnStarted;
    std::function<void()> OnQuit;

    void Start() override {
        Boot::StartFramework(*this);
        if (OnStarted) OnStarted();
    }
    void Update() override { Boot::ServiceFrame(); }
    void OnApplicationQuit() override {
        if (_quit) return;
        _quit = true;
        if (OnQuit) OnQuit();
        fw::EngineBoot::Over();
    }

private:
    bool _quit = false;
};

class SystemsTest : public ::testing::Test {
protected:
    // Called inside the first frame, after the framework stands.
    virtual void StartGame() {}
    // Called at quit, before the framework goes down.
    virtual void StopGame() {}
    virtual std::unique_ptr<engine::AppBackend> MakeBackend() {
        return std::make_unique<engine::HeadlessBackend>();
    }

    void SetUp() override {
        engine::AppOptions o;
        o.CacheDir = testutil::ProcessDir("mt_systems_test_cache").string();
        o.Headless = true;
        o.Backend = "headless";
        o.VirtualClock = true;
        o.Seed = 7;
        _app = std::make_unique<engine::App>(o, MakeBackend());
        ASSERT_TRUE(_app->Begin([this](engine::GameObject& go) -> engine::Component* {
            auto* entry = go.AddComponent<SystemsEntry>();
            entry->OnStarted = [this] { StartGame(); };
            entry->OnQuit = [this] { StopGame(); };
            return entry;
        }));
        ASSERT_TRUE(_app->Frame());
    }
    void TearDown() override {
        if (_app) _app->End();
        _app.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) _app->Frame();
    }

    bool TapOn(const ui::UIWndClass* wnd, const std::string& path) {
        return WndTaps::TapOn(wnd, path, [this] { Frames(1); });
    }

    std::unique_ptr<engine::App> _app;
};

}  // namespace game::testing
