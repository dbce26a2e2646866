/*
 * Turns command-line flags into AppOptions, starting from the defaults and replacing a value only
 * when its flag parses and passes the range checks made here.
 */
#include "engine/app/app_options.h"

#include <charconv>

#include "engine/core/command_line.h"
#include "engine/core/console.h"

namespace engine {

namespace {
template <class T>
void ReadNumber(const char* flag, T& target) {
    auto v = CommandLine::Value(flag);
    if (!v) return;
    // Parsed into a temporary, so a bad value leaves the target untouched.
    T parsed{};
    const char* end = v->data() + v->size();
    auto [ptr, ec] = std::from_chars(v->data(), end, parsed);
    // The whole text must be used up: "12" is accepted, "12x" is not.
    if (ec != std::errc() || ptr != end) {
        Console::Warning(std::string("Ignoring ") + flag + " " + *v + ": not a number");
        return;
    }
    target = parsed;
}
}  // namespace

AppOptions AppOptions::FromCommandLine() {
    AppOptions o;
    o.Headless = CommandLine::Has("--headless");
    o.VirtualClock = CommandLine::Has("--virtual-clock");
    ReadNumber("--frames", o.Frames);
    float dt = o.FixedDt;
    ReadNumber("--fixed-dt", dt);
    // The accepted range is above 0 and up to 10; a NaN fails the comparison and is refused too.
    if (dt > 0.0f && dt <= 10.0f) {
        o.FixedDt = dt;
    } else {
        Console::Warning("Ignoring --fixed-dt: out of range");
    }
    if (auto v = CommandLine::Value("--cache-dir")) o.CacheDir = *v;
    if (auto v = CommandLine::Value("--backend")) o.Backend = *v;
    if (auto v = CommandLine::Value("--screenshot")) o.Screenshot = *v;
    uint32_t seed = 0;
    if (CommandLine::Value("--seed")) {
        bool had = false;
        auto v = CommandLine::Value("--seed");
        const char* end = v->data() + v->size();
        auto [ptr, ec] = std::from_chars(v->data(), end, seed);
        // The seed is unsigned 32-bit, so "-1" and "4294967296" are both refused and Seed stays
        // unset.
        had = ec == std::errc() && ptr == end;
        if (had) {
            o.Seed = seed;
        } else {
            Console::Warning("Ignoring --seed " + *v + ": not a number");
        }
    }
    int w = o.Width, h = o.Height;
    ReadNumber("--width", w);
    ReadNumber("--height", h);
    // Width and height are taken together or not at all: 1080 by 0 keeps both defaults, without a
    // warning.
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384) {
        o.Width = w;
        o.Height = h;
    }
    ReadNumber("--fps", o.TargetFrameRate);
    return o;
}

std::string AppOptions::BackendName() const {
    // An explicit backend name wins even when --headless is given.
    if (!Backend.empty()) return Backend;
    return Headless ? "headless" : "window";
}

}  // namespace engine
