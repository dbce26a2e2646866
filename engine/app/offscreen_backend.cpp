#include "engine/app/offscreen_backend.h"

#include <charconv>
#include <filesystem>

#include "engine/app/app_options.h"
#include "engine/app/window_backend.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/input/event_system.h"

namespace engine {

// Bad items make the result false but do not stop the parse: "3:a.png,x:b.png" adds frame 3 and
// returns false. Empty items are skipped without an error, and a path cannot contain a comma.
bool ScreenshotPlan::Parse(const std::string& text, std::vector<ScreenshotRequest>& out) {
    bool ok = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // One past the end is the stop mark: for "3:a.png", seven characters, start becomes 8 and
        // the loop ends.
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        // Only the first colon separates, so the path may hold more of them: "5:C:/x.png" is frame
        // 5 and "C:/x.png".
        size_t colon = item.find(':');
        int64_t frame = 0;
        if (colon == std::string::npos || colon == 0 || colon + 1 >= item.size()) {
            ok = false;
            continue;
        }
        auto [p, ec] = std::from_chars(item.data(), item.data() + colon, frame);
        if (ec != std::errc() || p != item.data() + colon || frame < 1) {
            ok = false;
            continue;
        }
        out.push_back({frame, item.substr(colon + 1)});
    }
    return ok;
}

void ScreenshotPlan::Load(const AppOptions& options) {
    std::string text = options.Screenshot;
    // Options filled in by hand may lack the text, so the command line is the fallback.
    if (text.empty()) {
        if (auto v = CommandLine::Value("--screenshot")) text = *v;
    }
    if (!text.empty() && !Parse(text, _requests))
        Console::Error("screenshot: expected --screenshot <frame>:<path.png>[,...], got \"" + text + "\"");
    auto frame = CommandLine::Value("--screenshot-frame");
    auto path = CommandLine::Value("--screenshot-path");
    // Either flag alone is an error: a missing frame becomes an empty string, which does not
    // parse, and a missing path is tested directly.
    if (frame || path) {
        int64_t n = 0;
        const std::string f = frame.value_or("");
        auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), n);
        if (!path || path->empty() || ec != std::errc() || p != f.data() + f.size() || n < 1)
            Console::Error(
                "screenshot: --screenshot-frame needs a frame number from 1 and --screenshot-path a file");
        else
            _requests.push_back({n, *path});
    }
}

bool ScreenshotPlan::OnFrame(int64_t frame, const Texture& image) {
    // All requests are checked, so two paths for the same frame both get the picture.
    for (const auto& r : _requests) {
        if (r.Frame != frame) continue;
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::path(r.Path).parent_path();
        // With the error code passed in, a failure to create the folder does not throw; the save
        // is attempted regardless.
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        if (SavePng(image, r.Path))
            Console::Log("screenshot: frame " + std::to_string(frame) + " -> " + r.Path);
        // Counted even when the save failed, so the plan still completes and a run waiting on it
        // can quit.
        ++_done;
    }
    return AllDone();
}

void ScreenshotPlan::ReportMissed(int64_t lastFrame) {
    // Shutdown can run more than once for a backend, so the flag keeps the messages from
    // repeating.
    if (_missedReported) return;
    _missedReported = true;
    for (const auto& r : _requests)
        if (r.Frame > lastFrame)
            Console::Error("screenshot: the run ended after frame " + std::to_string(lastFrame) +
                           ", before frame " + std::to_string(r.Frame) + "; " + r.Path + " was not written");
}

void FrameDrawer::Draw(int width, int height) {
    // The buffer is kept between frames and resized only when the size changes.
    if (_frame.Width() != width || _frame.Height() != height) _frame.Resize(width, height);
    _renderer.Render(_frame);
}

void FrameDrawer::ForwardToInput(const AppEvent& e) {
    EventSystem* es = EventSystem::Current();
    if (!es) return;
    switch (e.Type) {
        case AppEventType::PointerDown:
            es->PushPointer(PointerAction::Down, e.Position, e.PointerId);
            break;
        case AppEventType::PointerUp:
            es->PushPointer(PointerAction::Up, e.Position, e.PointerId);
            break;
        case AppEventType::PointerMove:
            es->PushPointer(PointerAction::Move, e.Position, e.PointerId);
            break;
        case AppEventType::Key:
            if (e.Pressed) es->PushKey(e.KeyCode);
            break;
        case AppEventType::Scroll:
            es->PushScroll(e.Position, e.Scroll);
            break;
        default:
            break;
    }
}

bool OffscreenBackend::Init(const AppOptions& options) {
    if (!HeadlessBackend::Init(options)) return false;
    _plan.Load(options);
    // With a --frames limit the run keeps to that limit, even if the last picture is done sooner.
    _quitAfterShots = !_plan.Empty() && options.Frames < 0;
    return true;
}

void OffscreenBackend::Shutdown() {
    _plan.ReportMissed(_frames);
    HeadlessBackend::Shutdown();
}

void OffscreenBackend::PollEvents(std::vector<AppEvent>& out) {
    size_t first = out.size();
    HeadlessBackend::PollEvents(out);
    // Starts at first, so events already in the caller's list are not forwarded again.
    for (size_t i = first; i < out.size(); ++i) FrameDrawer::ForwardToInput(out[i]);
    // For a picture of frame 3, the third Present saves it and the fourth poll sends Quit, which
    // ends the loop before a fourth frame is drawn.
    if (_quitAfterShots && _plan.AllDone() && !_quitSent) {
        _quitSent = true;
        AppEvent q;
        q.Type = AppEventType::Quit;
        out.push_back(q);
    }
}

void OffscreenBackend::Present() {
    _drawer.Draw(ScreenWidth(), ScreenHeight());
    // Counted before OnFrame, which makes the first presented frame number 1.
    ++_frames;
    if (!_plan.Empty()) _plan.OnFrame(_frames, _drawer.Frame().Color());
}

void RegisterRenderBackends() {
    AppBackendRegistry::Register("offscreen", [] { return std::make_unique<OffscreenBackend>(); });
    AppBackendRegistry::Register("window", [] { return std::make_unique<WindowBackend>(); });
    // A headless run that asks for a screenshot has to draw.
    AppBackendRegistry::Register("headless", []() -> std::unique_ptr<AppBackend> {
        // Checked when the backend is created, not at registration. Only the command line counts
        // here; a screenshot set just in AppOptions does not switch to drawing.
        if (CommandLine::Has("--screenshot") || CommandLine::Has("--screenshot-frame"))
            return std::make_unique<OffscreenBackend>();
        return std::make_unique<HeadlessBackend>();
    });
}

}  // namespace engine
