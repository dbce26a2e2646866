/*
 * Runs the engine's app loop without a window, on a virtual clock, and checks which component
 * hooks fire, in what order and how often. Entry counts its calls in the global g, which the
 * fixture clears before each test. A test that needs events queues them on a HeadlessBackend,
 * hands that to an App, runs frames through Run or through Begin and Frame, and then compares g.
 * The last test parses AppOptions from a command line and needs no fixture.
 */
#include "engine/app/app.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/device.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "tests/engine/core/temp_dir.h"

namespace {

using engine::App;
using engine::AppEvent;
using engine::AppEventType;
using engine::AppOptions;

struct Counts {
    int Start = 0, Update = 0, Pause = 0, Resume = 0, Quit = 0, Destroy = 0;
    std::vector<std::string> Order;
    // Update counts from 1 before comparing, so -1 matches no frame.
    int QuitAtFrame = -1;
    std::function<void(int frame)> Each;
};
Counts g;

class Entry : public engine::Component {
public:
    void Start() override {
        ++g.Start;
        g.Order.push_back("Start");
    }
    void Update() override {
        // Counted before Each runs, so a frame whose callback throws still counts, but its
        // QuitAtFrame check is skipped.
        ++g.Update;
        if (g.Each) g.Each(g.Update);
        if (g.Update == g.QuitAtFrame) engine::Device::Quit();
    }
    void OnApplicationPause(bool paused) override {
        ++(paused ? g.Pause : g.Resume);
        g.Order.push_back(paused ? "Pause" : "Resume");
    }
    void OnApplicationQuit() override {
        ++g.Quit;
        g.Order.push_back("Quit");
    }
    void OnDestroy() override {
        ++g.Destroy;
        g.Order.push_back("Destroy");
    }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also drops the previous test's Each, whose captured references are dead by now.
        g = Counts{};
        engine::Paths::SetConfigDir(_dir.Path());
        engine::Settings::Reload();
    }
    void TearDown() override {
        engine::Settings::Reload();
        engine::Paths::SetConfigDir("");
    }
    // A step of 0.5 is exact in binary, so sums of frame times compare without rounding error. A
    // count of -1 sets no limit, and 0 ends the run before the first frame.
    static AppOptions Virtual(int frames) {
        AppOptions o;
        o.Headless = true;
        o.VirtualClock = true;
        o.FixedDt = 0.5f;
        o.Frames = frames;
        return o;
    }
    testutil::TempDir _dir;
};

TEST_F(AppTest, StartsOnceRunsEveryFrameAndQuitsAtTheFrameLimit) {
    engine::Clock* seen = nullptr;
    g.Each = [&](int) {
        seen = &engine::Time::GetClock();
        EXPECT_EQ(engine::GameObject::Find("Boot")->GetComponent<Entry>() != nullptr, true);
    };
    App app(Virtual(5));
    EXPECT_EQ(app.Run<Entry>(), 0);
    EXPECT_EQ(g.Start, 1);
    EXPECT_EQ(g.Update, 5);
    EXPECT_EQ(app.FramesRun(), 5);
    EXPECT_EQ(seen, &app.GetClock());
    EXPECT_DOUBLE_EQ(app.GetClock().RealtimeSinceStartup(), 2.5);  // 5 frames of 0.5 s, no sleeping
    EXPECT_EQ(g.Order, (std::vector<std::string>{"Start", "Quit", "Destroy"}));
    EXPECT_NE(&engine::Time::GetClock(), &app.GetClock());  // handed back
}

TEST_F(AppTest, PauseStopsFramesUntilResumeAndQuitSavesSettings) {
    auto backend = std::make_unique<engine::HeadlessBackend>();
    // Taken before the move, and usable only while the app keeps the backend alive.
    engine::HeadlessBackend* raw = backend.get();
    g.Each = [&](int frame) {
        if (frame == 2) {
            // Pushed during the update of frame 2, so frame 3 is the first to see it, and the
            // count stays at 2 through frames 3 and 4.
            raw->PushEvent(AppEvent(AppEventType::Pause));
            engine::Settings::SetInt("MUSIC", 0);
        }
    };
    App app(Virtual(-1), std::move(backend));
    ASSERT_TRUE(app.Begin([](engine::GameObject& boot) { return boot.AddComponent<Entry>(); }));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(app.Frame());
    EXPECT_TRUE(app.Paused());
    EXPECT_EQ(g.Update, 2);  // frames 3 and 4 were paused
    EXPECT_EQ(engine::ReadFileBytes(engine::Settings::FilePath()).has_value(), true);  // saved on pause
    raw->PushEvent(AppEvent(AppEventType::Resume));
    EXPECT_TRUE(app.Frame());
    EXPECT_EQ(g.Update, 3);
    // The quit event is handled before updates, so the count stays at 3, and the same Frame call
    // also runs the quit and destroy hooks without a call to End.
    raw->PushEvent(AppEvent(AppEventType::Quit));
    EXPECT_FALSE(app.Frame());
    EXPECT_FALSE(app.Running());
    EXPECT_EQ(g.Update, 3);
    EXPECT_EQ(g.Order, (std::vector<std::string>{"Start", "Pause", "Resume", "Quit", "Destroy"}));
}

TEST_F(AppTest, ZeroFramesStartsAndStopsWithoutAFrame) {
    App app(Virtual(0));
    EXPECT_EQ(app.Run<Entry>(), 0);
    EXPECT_EQ(g.Update, 0);
    // Start belongs to the first frame, so it is missing here, while the quit and destroy hooks
    // still run.
    EXPECT_EQ(g.Order, (std::vector<std::string>{"Quit", "Destroy"}));
}

TEST_F(AppTest, DeviceQuitStopsAfterTheCurrentFrame) {
    g.QuitAtFrame = 3;
    App app(Virtual(100));
    EXPECT_EQ(app.Run<Entry>(), 0);
    EXPECT_EQ(g.Update, 3);
    EXPECT_EQ(g.Quit, 1);
    // The request is static and outlives the app, so it is cleared for the tests that follow.
    engine::Device::ClearQuitRequest();
}

TEST_F(AppTest, PointerEventsReachListenersAndUnknownBackendsFail) {
    auto backend = std::make_unique<engine::HeadlessBackend>();
    backend->PushEvent(AppEvent::Pointer(AppEventType::PointerDown, {10, 20}));
    App app(Virtual(1), std::move(backend));
    std::vector<AppEvent> got;
    app.AddEventListener([&](const AppEvent& e) { got.push_back(e); });
    EXPECT_EQ(app.Run<Entry>(), 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Position, engine::Vector2(10, 20));

    AppOptions o = Virtual(1);
    o.Backend = "no-such-backend";
    // Capturing starts before the app is built, so the error is caught whether the constructor or
    // Run logs it.
    engine::ConsoleCapture capture;
    App bad(o);
    EXPECT_EQ(bad.Run<Entry>(), 1);
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "no-such-backend"));
}

// Destroys itself inside Start and then throws.
class Vanishing : public engine::Component {
public:
    void Start() override {
        // The object is gone after this call, so the loop has to report the exception without
        // reading the component. That is why the expected log line speaks of a destroyed object
        // and not of Boot.
        engine::Object::DestroyImmediate(this);
        throw std::runtime_error("gone");
    }
};

TEST_F(AppTest, ThrowingHooksAndListenersAreLoggedAndTheNextFrameRuns) {
    auto backend = std::make_unique<engine::HeadlessBackend>();
    backend->PushEvent(AppEvent::Pointer(AppEventType::PointerDown, {1, 2}));
    g.Each = [](int frame) {
        if (frame == 2) {
            engine::Settings::SetInt("MUSIC", 0);
            throw std::runtime_error("bad tile");
        }
    };
    App app(Virtual(4), std::move(backend));
    int heard = 0;
    // Registered first, so its exception must be caught per listener for the second one to hear
    // the event.
    app.AddEventListener([](const AppEvent&) { throw std::logic_error("bad listener"); });
    app.AddEventListener([&](const AppEvent&) { ++heard; });
    engine::ConsoleCapture capture;
    EXPECT_EQ(app.Run([](engine::GameObject& boot) {
        // Added ahead of Entry, whose Start must still run after this one fails.
        boot.AddComponent<Vanishing>();
        return boot.AddComponent<Entry>();
    }),
              0);
    EXPECT_EQ(g.Update, 4);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(g.Order, (std::vector<std::string>{"Start", "Quit", "Destroy"}));
    EXPECT_TRUE(
        capture.Contains(engine::ConsoleLevel::Error, "Update of a component on \"Boot\" threw: bad tile"));
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "destroyed object threw: gone"));
    EXPECT_TRUE(capture.Contains(engine::ConsoleLevel::Error, "listener threw: bad listener"));
    EXPECT_TRUE(engine::ReadFileBytes(engine::Settings::FilePath()).has_value());  // saved at quit
}

TEST(AppOptions, ReadFromTheCommandLine) {
    engine::ConsoleCapture capture;
    engine::CommandLine::Set({"--headless", "--frames", "12", "--virtual-clock", "--fixed-dt", "0.25",
                              "--seed", "99", "--cache-dir", "cache", "--width", "1080", "--height=1920"});
    AppOptions o = AppOptions::FromCommandLine();
    EXPECT_TRUE(o.Headless);
    EXPECT_TRUE(o.VirtualClock);
    EXPECT_EQ(o.Frames, 12);
    EXPECT_FLOAT_EQ(o.FixedDt, 0.25f);
    EXPECT_EQ(o.Seed, 99u);
    EXPECT_EQ(o.CacheDir, "cache");
    EXPECT_EQ(o.Width, 1080);
    EXPECT_EQ(o.Height, 1920);
    EXPECT_EQ(o.BackendName(), "headless");
    EXPECT_TRUE(capture.Lines().empty());

    // Each bad value falls back to its default and logs one warning: a word for a count, a
    // negative seed and a zero time step make three. The backend is now window because --headless
    // is not given.
    engine::CommandLine::Set({"--frames", "ten", "--seed", "-1", "--fixed-dt", "0"});
    o = AppOptions::FromCommandLine();
    EXPECT_EQ(o.Frames, -1);
    EXPECT_FALSE(o.Seed.has_value());
    EXPECT_FLOAT_EQ(o.FixedDt, 1.0f / 60.0f);
    EXPECT_EQ(o.BackendName(), "window");
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Warning), 3);
    engine::CommandLine::Set({});
}

}  // namespace
