#pragma once
// The result windows over the booted framework, headless under the virtual clock: tables, player
// data, the window manager and the event bus, but no level. A recording stand-in plays the level
// visit that owns the logics; buttons are tapped through the real pointer path.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/rect_transform_utility.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "framework/boot/engine_boot.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/star/result/star_lv_root.h"
#include "protocol/prop_id.h"
#include "tests/engine/core/process_dir.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace game::testing {

// One colour's growth after a win: from one level to another, ending at progress within the last.
inline MagicLvUpInfo Colour(int color, int from, int to, float progress, int exp = 120) {
    MagicLvUpInfo m;
    m.ColorId = color;
    m.OriAddValue = exp;
    m.StartLevel = from;
    m.FinalLevel = to;
    m.FinalUpProgress = progress;
    return m;
}

// What the level visit is asked to do, in order.
class RecordingRoot : public StarLvRoot {
public:
    std::vector<std::string> Calls;
    StarWinUIInfo WinData;

    void DoNextLv() override { Calls.push_back("DoNextLv"); }
    void DoRePlay(StarLvBufferType buffer) override {
        Calls.push_back("DoRePlay " + std::to_string(static_cast<int>(buffer)));
    }
    void DoOverBack() override { Calls.push_back("DoOverBack"); }
    StarWinUIInfo GetWinUIData() const override { return WinData; }
};

// The framework with tables and player data, and nothing else.
class ResultEntry : public engine::Component {
public:
    void Start() override {
        Boot::StartFramework(*this);
        Boot::CreateTablesAndData();
        if (DataMgr::IsValidate() && DataMgr::GetInstance()->Me)
            DataMgr::GetInstance()->Me->PlayerId = 424242;
    }
    void Update() override { Boot::ServiceFrame(); }
    void OnApplicationQuit() override {
        if (_quit) return;
        _quit = true;
        Boot::DestroyDataAndTables();
        fw::EngineBoot::Over();
    }

private:
    bool _quit = false;
};

class ResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AppOptions o;
        o.CacheDir = testutil::ProcessDir("mt_result_test_cache").string();
        o.Headless = true;
        o.Backend = "headless";
        o.VirtualClock = true;
        o.Seed = 12345;
        _app = std::make_unique<engine::App>(o, MakeBackend());
        ASSERT_TRUE(_app->Begin(
            [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<ResultEntry>(); }));
        ASSERT_TRUE(_app->Frame());
    }
    void TearDown() override {
        if (_app) _app->End();
        _app.reset();
    }
    virtual std::unique_ptr<engine::AppBackend> MakeBackend() {
        return std::make_unique<engine::HeadlessBackend>();
    }

    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) _app->Frame();
    }
    // Whole frames of 1/60 s.
    void RunSeconds(float s) { RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    void SetCoins(int n) {
        BagData& bag = *DataMgr::GetInstance()->BagData;
        const int delta = n - bag.GetOwnCnt(protocol::PropId::Coins);
        if (delta != 0)
            bag.DoBagOp(protocol::PropId::Coins, delta > 0 ? BagData::S_OpAdd : BagData::S_OpSub,
                        delta > 0 ? delta : -delta);
    }

    // A tap on the middle of a window's object, through the pointer and the event system.
    void TapOn(ui::UIWndClass& wnd, const std::string& path) {
        ASSERT_NE(wnd.Form, nullptr);
        engine::GameObject* go = wnd.Form->GetGameObject()->FindChild(path);
        ASSERT_NE(go, nullptr) << path;
        auto* rect = go->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        const engine::Vector2 screen =
            engine::RectTransformUtility::WorldToScreenPoint(wnd.Form->GetCamera(), centre);
        engine::EventSystem* events = ui::UGUIRoot::GetInstance()->GetEventSystem();
        ASSERT_NE(events, nullptr);
        events->PushPointer(engine::PointerAction::Down, screen);
        events->PushPointer(engine::PointerAction::Up, screen);
        RunFrames(2);
    }
    engine::GameObject* Find(ui::UIWndClass& wnd, const std::string& path) {
        return wnd.Form ? wnd.Form->GetGameObject()->FindChild(path) : nullptr;
    }
    bool Shown(ui::UIWndClass& wnd, const std::string& path) {
        engine::GameObject* go = Find(wnd, path);
        return go && go->ActiveInHierarchy();
    }

    std::unique_ptr<engine::App> _app;
    RecordingRoot _root;
};

}  // namespace game::testing
