#pragma once
// The framework booted headless under the virtual clock, as the game boots it, with the
// packaged windows and texts; a test adds the game managers and systems it needs. Buttons
// are pressed through the real pointer path: event system, raycast, button.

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
#include "engine/input/event_system.h"
#include "engine/render/rect_transform_utility.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"
#include "framework/base/lum_log.h"
#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace game::testing {

// The error lines written while it lives.
class ErrorLines {
public:
    ErrorLines() : _level(fw::LumLog::LogLevel) {
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        engine::Console::SetLogCallback(
            [this](engine::ConsoleLevel, std::string_view text) { _lines.emplace_back(text); });
    }
    ~ErrorLines() {
        engine::Console::SetLogCallback(nullptr);
        fw::LumLog::LogLevel = _level;
    }
    bool Has(const std::string& part) const {
        for (const auto& l : _lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& Lines() const { return _lines; }

private:
    fw::LumLog::Type _level;
    std::vector<std::string> _lines;
};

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
        o.CacheDir = (std::filesystem::temp_directory_path() / "mt_systems_test_cache").string();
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

    // The object at a path under a window's root ("Panel/Close"), or none.
    static engine::GameObject* Find(const ui::UIWndClass* wnd, const std::string& path) {
        if (wnd == nullptr || wnd->Form == nullptr) return nullptr;
        engine::Transform* t = wnd->Form->GetTransform()->Find(path);
        return t != nullptr ? t->GetGameObject() : nullptr;
    }
    // Shown on screen: it and every parent up to the window are active.
    static bool Shown(const ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = Find(wnd, path);
        return go != nullptr && go->ActiveInHierarchy();
    }

    // A finger down and up on the centre of an object of a window; the press lands with
    // the next frame.
    bool TapOn(const ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = Find(wnd, path);
        if (go == nullptr || go->GetTransform()->GetRectTransform() == nullptr) {
            ADD_FAILURE() << "no " << path;
            return false;
        }
        Frames(1);  // layout of a window opened this frame
        engine::Vector3 corners[4];
        go->GetTransform()->GetRectTransform()->GetWorldCorners(corners);
        const engine::Vector3 mid{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2,
                                  (corners[0].z + corners[2].z) / 2};
        const engine::Vector2 screen =
            engine::RectTransformUtility::WorldToScreenPoint(wnd->Form->GetCamera(), mid);
        auto* events = ui::UGUIRoot::GetInstance()->GetEventSystem();
        events->PushPointer(engine::PointerAction::Down, screen);
        events->PushPointer(engine::PointerAction::Up, screen);
        Frames(2);
        return true;
    }

    std::unique_ptr<engine::App> _app;
};

}  // namespace game::testing
