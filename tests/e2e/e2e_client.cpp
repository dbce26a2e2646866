#include "e2e_client.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/app/offscreen_backend.h"
#include "engine/core/command_line.h"
#include "engine/core/device.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_context.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/state/state_mgr.h"
#include "game/boot.h"
#include "game/data/data_mgr.h"
#include "game/net/net_settings.h"
#include "tests/game/net/client_frames.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace e2e {

E2eClient::E2eClient(std::string profileDir, std::string serverUrl)
    : _profileDir(std::move(profileDir)), _serverUrl(std::move(serverUrl)) {}

E2eClient::~E2eClient() { Stop(); }

// Folders and network settings are set before the app is built, since the boot already uses them.
// The result is false when Begin fails or the first frame does not run.
bool E2eClient::Start() {
    const std::filesystem::path root(_profileDir);
    engine::Paths::SetCacheDir((root / "cache").string());
    engine::Paths::SetConfigDir((root / "config").string());
    engine::Paths::SetDataDir((root / "data").string());
    engine::Settings::Reload();
    // The player's snapshots follow the profile's cache folder.
    game::DataMgr::S_SaveDir.clear();
    // A quit request left by an earlier client in this process would otherwise carry over into the
    // new run.
    engine::Device::ClearQuitRequest();
    game::NetSettings settings = game::NetSettings::Defaults();
    settings.game_server_url = _serverUrl;
    settings.time_server_url = _serverUrl + "/time";
    if (!SigningKey.empty()) settings.signing_key = SigningKey;
    game::NetSettings::SetCurrent(settings);

    if (LogErrors) engine::CommandLine::Set(std::vector<std::string>{"--log-level", "error"});
    engine::AppOptions o;
    o.CacheDir = (root / "cache").string();
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    std::unique_ptr<engine::AppBackend> backend;
    if (_draw) {
        auto drawing = std::make_unique<engine::OffscreenBackend>();
        // The app takes ownership of the backend; this plain pointer is kept for Save and is valid
        // only while the app lives.
        _drawing = drawing.get();
        backend = std::move(drawing);
    } else {
        backend = std::make_unique<engine::HeadlessBackend>();
    }
    _app = std::make_unique<engine::App>(o, std::move(backend));
    if (!_app->Begin(
            [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<game::Boot>(); }))
        return false;
    // The boot runs on the first frame.
    return Frame();
}

// Does nothing without an app, so the destructor may follow an explicit Stop. The app ends first,
// while its folders and settings are still in place, and the resets come after.
void E2eClient::Stop() {
    if (!_app) return;
    _app->End();
    _app.reset();
    if (LogErrors) engine::CommandLine::Set(std::vector<std::string>{});
    _drawing = nullptr;
    game::NetSettings::Reset();
    engine::Paths::SetCacheDir("");
    engine::Paths::SetConfigDir("");
    engine::Paths::SetDataDir("");
    engine::Settings::Reload();
    game::DataMgr::S_SaveDir.clear();
}

bool E2eClient::AnswerAwaited() { return nettest::ClientAnswerAwaited(); }

bool E2eClient::Frame() { return _app && nettest::ClientFrame(*_app); }

bool E2eClient::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (!Frame()) return false;
    }
    return true;
}

// Passes on the frame step and the check for awaited answers along with the frame limit, so the
// shared helper can tell waiting for the server from game frames.
bool E2eClient::RunUntil(const std::function<bool()>& done, int maxFrames) {
    return nettest::StepUntil(
        done, [this] { return Frame(); }, [] { return AnswerAwaited(); }, maxFrames);
}

// A tap takes two frames, with the press handled in the first and the release in the second. It
// gives false when the object is null, has no canvas, no event system is current, or a frame
// fails.
bool E2eClient::Tap(engine::GameObject* go) {
    if (go == nullptr) return false;
    // Where the object's canvas shows it, laid out as the raycast lays it out.
    engine::Canvas* canvas = go->GetComponentInParent<engine::Canvas>();
    if (canvas == nullptr || canvas->RootCanvas() == nullptr) return false;
    // Layout has to be current before the position is read, or the press could land where the
    // object used to be.
    canvas->RootCanvas()->UpdateLayout();
    const engine::Vector2 screen =
        canvas->Mapping(engine::Camera::ScreenHeight()).ToScreen(go->GetTransform()->Position());
    // What the drawing backends do with the host's pointer events.
    engine::EventSystem* events = engine::EventSystem::Current();
    if (events == nullptr) return false;
    events->PushPointer(engine::PointerAction::Down, screen);
    if (!Frame()) return false;
    events->PushPointer(engine::PointerAction::Up, screen);
    return Frame();
}

// The path is relative to the window's form. A window that is null or has no form yet gives null,
// as does a path that finds nothing, so the result can go straight into Tap.
engine::GameObject* E2eClient::Find(ui::UIWndClass* wnd, const std::string& path) {
    if (wnd == nullptr || wnd->Form == nullptr) return nullptr;
    engine::Transform* tf = wnd->Form->GetGameObject()->GetTransform()->Find(path);
    return tf ? tf->GetGameObject() : nullptr;
}

// Writes the drawing backend's current picture, so it needs a client that draws and gives false
// for a headless or stopped one.
bool E2eClient::Save(const std::string& path) const {
    if (_drawing == nullptr) return false;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return engine::SavePng(_drawing->Frame().Color(), path);
}

// Empty before the state manager exists, so it can be polled from the first frame on.
std::string E2eClient::CurrentState() const {
    return fw::StateMgr::IsValidate() ? fw::StateMgr::GetInstance()->CurrentState() : std::string();
}

}  // namespace e2e
