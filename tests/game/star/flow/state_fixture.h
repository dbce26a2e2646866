#pragma once
// The framework booted headless under the virtual clock with stand-in states that record what
// they are entered with; a test may register a real state in a stand-in's place.

#include <gtest/gtest.h>
#include <unistd.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/scene/component.h"
#include "framework/boot/engine_boot.h"
#include "framework/state/state_mgr.h"
#include "game/boot.h"
#include "game/g_const.h"
#include "game/states/app_state.h"

namespace game::testing {

class RecordingState : public AppState {
public:
    explicit RecordingState(std::string name) : AppState(std::move(name)) {}
    void OnStateEnter(const std::any& usrData) override { Entries.push_back(usrData); }
    void OnStateLeave() override { ++Leaves; }
    std::vector<std::any> Entries;
    int Leaves = 0;
};

// The boot's framework, the tables and the player data; the states a test asks for.
class StateEntry : public engine::Component {
public:
    std::function<void(fw::StateMgr&)> RegisterStates;
    // Runs after the tables and the data, before the states.
    std::function<void()> MakeManagers;
    // Runs before the state machine goes down.
    std::function<void()> DropManagers;
    void Start() override {
        Boot::StartFramework(*this);
        Boot::CreateTablesAndData();
        if (MakeManagers) MakeManagers();
        if (RegisterStates) RegisterStates(*fw::StateMgr::GetInstance());
    }
    void Update() override { Boot::ServiceFrame(); }
    void OnApplicationQuit() override {
        if (DropManagers) DropManagers();
        fw::StateMgr::DestroyInstance();
        Boot::DestroyDataAndTables();
        fw::EngineBoot::Over();
    }
};

class StateTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (_app) _app->End();
        _app.reset();
        std::error_code ignored;
        if (!_cache.empty()) std::filesystem::remove_all(_cache, ignored);
    }
    // Set before Boot.
    std::function<void()> _makeManagers;
    std::function<void()> _dropManagers;

    // Boots with stand-ins for the lobby and the login, and whatever more registers.
    void Boot(std::function<void(fw::StateMgr&)> more = {}) {
        engine::AppOptions o;
        // A fresh cache of this process: no snapshot of an earlier test's progress, and tests
        // run side by side never share one.
        _cache = std::filesystem::temp_directory_path() / ("mt_flow_test_" + std::to_string(::getpid()));
        std::error_code ignored;
        std::filesystem::remove_all(_cache, ignored);
        o.CacheDir = _cache.string();
        o.Headless = true;
        o.Backend = "headless";
        o.VirtualClock = true;
        o.Seed = 4321;
        _app = std::make_unique<engine::App>(o, std::make_unique<engine::HeadlessBackend>());
        ASSERT_TRUE(_app->Begin([this, more](engine::GameObject& go) -> engine::Component* {
            auto* entry = go.AddComponent<StateEntry>();
            entry->MakeManagers = _makeManagers;
            entry->DropManagers = _dropManagers;
            entry->RegisterStates = [this, more](fw::StateMgr& states) {
                auto lobby = std::make_unique<RecordingState>(GConst::StateKey::Lobby);
                auto login = std::make_unique<RecordingState>(GConst::StateKey::Login);
                _lobby = lobby.get();
                _login = login.get();
                states.RegisteState(std::move(lobby));
                states.RegisteState(std::move(login));
                if (more) more(states);
            };
            return entry;
        }));
        ASSERT_TRUE(_app->Frame());
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) _app->Frame();
    }
    // Frames of the virtual clock's 1/60 s covering ms milliseconds.
    void RunMs(int ms) { RunFrames((ms * 60 + 999) / 1000); }
    fw::StateMgr& States() { return *fw::StateMgr::GetInstance(); }

    std::unique_ptr<engine::App> _app;
    std::filesystem::path _cache;
    RecordingState* _lobby = nullptr;
    RecordingState* _login = nullptr;
};

}  // namespace game::testing
