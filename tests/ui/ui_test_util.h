#pragma once
// A 720 x 1280 screen with the asset service and the window manager over a small content
// folder of test windows, a virtual clock, and the pointer driven through the event system.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "asset/asset_content.h"
#include "asset/asset_mgr.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "engine/input/event_system.h"
#include "engine/render/sprite_library.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "framework/base/lum_log.h"
#include "ui/ui_components.h"
#include "ui/wnd/ugui_root.h"

namespace ui::testing {

namespace fs = std::filesystem;

inline std::string ReadSourceFile(const std::string& rel) {
    std::ifstream in(std::string(MT_TEST_SOURCE_DIR) + "/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class UITest : public ::testing::Test {
protected:
    static constexpr float kScreenW = 720;
    static constexpr float kScreenH = 1280;

    void SetUp() override {
        _dir = fs::temp_directory_path() / ("mt_ui_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        // The shared button configuration is the packaged one.
        Copy("Fixed/UIButtonCfg.prefab");
        Copy("Fixed/UICfg/UIButtonCfg.prefab");
        WriteContent();
        engine::Paths::SetContentDir(_dir.string());
        engine::Resources::Rebuild();
        engine::SpriteLibrary::Instance().SetArtDir(std::string(MT_TEST_SOURCE_DIR) + "/content/Art");
        engine::Device::SetScreenSize(static_cast<int>(kScreenW), static_cast<int>(kScreenH));
        engine::Time::SetClock(&_clock);
        engine::TweenSettings tweens;
        tweens.AutoUpdate = false;
        engine::Tweens::Init(tweens);
        fw::LumLog::LogLevel = fw::LumLog::Type::Warning;
        ASSERT_NE(asset::AssetMgr::GetInstance(), nullptr);
        RegisterUIComponents();
        root = UGUIRoot::GetInstance();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        fw::SingletonManager::Clear();
        engine::Tweens::Clear();
        engine::Scene::Current().Reset();
        engine::Time::SetClock(nullptr);
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        engine::Paths::SetContentDir("");
        engine::Resources::Rebuild();
        engine::SpriteLibrary::Instance().SetArtDir("");
        asset::AssetContentReader::ClearCache();
        fs::remove_all(_dir);
    }
    // Test windows a fixture adds before the service starts.
    virtual void WriteContent() {}
    // A packaged file copied as it stands.
    void Copy(const std::string& rel) { Write(rel, ReadSourceFile("content/" + rel)); }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((_dir / rel).parent_path());
        std::ofstream(_dir / rel) << text;
    }
    // One frame as the game runs it: the clock, background resource loads, the scene's
    // components (input included), the tweens, then the window manager.
    void Frame() {
        _clock.Step();
        engine::Resources::Update();
        engine::Scene::Current().Tick();
        engine::Tweens::Update();
        root->CustomUpdate();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Pointer(engine::PointerAction a, float x, float y) {
        engine::EventSystem* events = root->GetEventSystem();
        events->PushPointer(a, {x, y});
        events->ProcessQueued();
    }
    void Press(float x, float y) { Pointer(engine::PointerAction::Down, x, y); }
    void Move(float x, float y) { Pointer(engine::PointerAction::Move, x, y); }
    void Release(float x, float y) { Pointer(engine::PointerAction::Up, x, y); }
    void Tap(float x, float y) {
        Press(x, y);
        Release(x, y);
    }

    fs::path _dir;
    engine::VirtualClock _clock{1.0f / 60.0f};
    UGUIRoot* root = nullptr;
};

// A full-screen window prefab: canvas, scaler, raycaster and UIWnd with the given settings
// and elements, and children as given (JSON text of an array's items).
inline std::string WndPrefab(const std::string& name, const std::string& wndSettings,
                             const std::string& elements, const std::string& children) {
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "UiScaleMode": 1, "ReferenceResolution": [720, 1280]},
                     {"type": "GraphicRaycaster"},
                     {"type": "UIWnd", "Elements": [)" +
           elements + "]" + (wndSettings.empty() ? "" : ", " + wndSettings) + R"(}],
      "children": [)" +
           children + "]}";
}

// A button object of size w x h centred at (x, y) from the canvas centre.
inline std::string ButtonObj(const std::string& name, float x, float y, float w = 200, float h = 100,
                             const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "rect": {"sizeDelta": [)" + std::to_string(w) + ", " +
           std::to_string(h) + R"(], "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(]}, "components": [{"type": "Image"}, {"type": "UIButton")" + extra + "}]}";
}

}  // namespace ui::testing
