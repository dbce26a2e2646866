#pragma once
// The meta systems headless under the virtual clock: the framework as the game boots it, the
// tables, the player data and the server talk, and the systems under test; the frame steps
// windows, timers and the network together. The server is a stand-in of the test's own unless a
// fixture names another.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/console.h"
#include "engine/render/text.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "framework/base/lum_log.h"
#include "framework/boot/engine_boot.h"
#include "framework/event/event_mgr.h"
#include "framework/sys/sys_mgr.h"
#include "game/boot.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/sign_in_data.h"
#include "game/data/user_info.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#include "localize/localize_mgr.h"
#include "loopback_http_server.h"
#include "tests/engine/net/answer_wait.h"
#include "ui/common/ui_bubble.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"
#if MT_HAS_GAME_SYSTEMS_BAG
#include "game/systems/bag/bag_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_SHOP
#include "game/systems/shop/shop_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_SIGN_IN
#include "game/systems/sign_in/sign_in_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_TASK
#include "game/systems/task/task_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_USER_ATT
#include "game/systems/user_att/user_att_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_STAR_BOX
#include "game/systems/star_box/star_box_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_RANK
#include "game/systems/rank/rank_sys.h"
#endif

namespace game::testing {

// Boots like the game up to its systems, which it creates in their boot order, and no state.
class MetaSysEntry : public engine::Component {
public:
    void Start() override {
        Boot::StartFramework(*this);
        Boot::CreateTablesAndData();
        NetMgr::GetInstance();
        fw::SysMgr* systems = fw::SysMgr::GetInstance();
#if MT_HAS_GAME_SYSTEMS_SIGN_IN
        systems->Create<SignInSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_BAG
        systems->Create<BagSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_TASK
        systems->Create<TaskSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_USER_ATT
        systems->Create<UserAttSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_STAR_BOX
        systems->Create<StarBoxSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_RANK
        systems->Create<RankSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_SHOP
        systems->Create<ShopSys>();
#endif
        (void)systems;
    }
    void Update() override { Boot::ServiceFrame(); }
    void OnApplicationQuit() override {
        if (_quit) return;
        _quit = true;
        fw::SysMgr::DestroyInstance();
        NetMgr::DestroyInstance();
        Boot::DestroyDataAndTables();
        fw::EngineBoot::Over();
    }

private:
    bool _quit = false;
};

class MetaSysTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetSettings s = NetSettings::Defaults();
        s.game_server_url = ServerUrl();
        s.time_server_url = TimeUrl();
        NetSettings::SetCurrent(s);
        engine::AppOptions o;
        // One folder per process and test: the test processes run in parallel, and a player's
        // snapshots written by one must never be read by another.
        o.CacheDir = (std::filesystem::temp_directory_path() /
                      ("mt_meta_sys_test_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                         .string();
        std::filesystem::remove_all(o.CacheDir);
        _cacheDir = o.CacheDir;
        o.Headless = true;
        o.Backend = "headless";
        o.VirtualClock = true;
        o.Seed = 4242;
        _app = std::make_unique<engine::App>(o, MakeBackend());
        ASSERT_TRUE(_app->Begin(
            [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<MetaSysEntry>(); }));
        ASSERT_TRUE(_app->Frame());
        // The boot silences the logger; the tests read its error lines.
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        Me().PlayerId = 7;
    }
    void TearDown() override {
        if (_app) _app->End();
        _app.reset();
        if (!_cacheDir.empty()) std::filesystem::remove_all(_cacheDir);
        DataMgr::S_SaveDir.clear();  // the next test's cache folder
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        NetSettings::Reset();
    }

    // The stand-in server by default.
    virtual std::string ServerUrl() { return "http://127.0.0.1:" + std::to_string(stub.Port()); }
    virtual std::string TimeUrl() { return ServerUrl() + "/time"; }
    virtual std::unique_ptr<engine::AppBackend> MakeBackend() {
        return std::make_unique<engine::HeadlessBackend>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) _app->Frame();
    }
    // Frames until done() holds (answers come in real time); false after a generous real-time guard.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + nettest::kAnswerGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "gave up waiting";
                return false;
            }
            _app->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Frames until no request is in flight.
    bool PumpUntilAnswered() {
        return PumpUntil([] { return NetMgr::GetInstance()->SessionCount() == 0; });
    }

    static void Send(std::uint32_t id, const fw::EventArg* arg) {
        fw::EventMgr::GetInstance()->SendEvent(id, arg);
    }
    static void Send(std::uint32_t id) { fw::EventMgr::GetInstance()->SendEvent(id); }
    static UserInfo& Me() { return *DataMgr::GetInstance()->Me; }
    static BagData& Bag() { return *DataMgr::GetInstance()->BagData; }
    static int Own(int propId) { return Bag().GetOwnCnt(propId); }
    static ui::UICommon& Common() { return *ui::UICommon::GetInstance(); }
    template <class T>
    static T* Sys() {
        return fw::SysMgr::GetInstance()->GetSys<T>();
    }
    // Open windows, counted after the frame has settled them.
    int WndCount() {
        Frames(1);
        return ui::UGUIRoot::GetInstance()->WndCount();
    }

    // Whether a window of that asset path is open (and not closing).
    static bool IsOpen(const std::string& path) {
        return ui::UGUIRoot::GetInstance()->GetUnClosedWnd(path) != nullptr;
    }
    // The texts of the bubbles on screen.
    static std::vector<std::string> Bubbles() {
        std::vector<std::string> out;
        ui::UGUIRoot* root = ui::UGUIRoot::GetInstance();
        for (int i = 0; i < root->WndCount(); ++i) {
            ui::UIWnd* wnd = root->WndAt(i);
            if (wnd == nullptr || wnd->IsNeedClose() || wnd->GetGameObject()->Name() != "UIBubble") continue;
            if (auto* text = wnd->Get<engine::Text>(ui::UIBubble::ElemText)) out.push_back(text->GetText());
        }
        return out;
    }
    static std::string Text(const char* id) { return localize::LocalizeMgr::Text(id); }

    nettest::LoopbackHttpServer stub;
    engine::ConsoleCapture console;
    std::unique_ptr<engine::App> _app;
    std::string _cacheDir;
};

// Counts an event's sends while it lives.
class EventCounter {
public:
    explicit EventCounter(std::uint32_t id) : _id(id) {
        fw::EventMgr::GetInstance()->AddEventHandler(id, fw::EventHandler::Of<&EventCounter::On>(this));
    }
    ~EventCounter() {
        if (fw::EventMgr::IsValidate())
            fw::EventMgr::GetInstance()->RemoveEventHandler(_id,
                                                            fw::EventHandler::Of<&EventCounter::On>(this));
    }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    void On(const fw::EventArg* arg) {
        ++Count;
        if (Seen) Seen(arg);
    }
    int Count = 0;
    // Runs on each send, while the payload lives.
    std::function<void(const fw::EventArg*)> Seen;

private:
    std::uint32_t _id;
};

}  // namespace game::testing
