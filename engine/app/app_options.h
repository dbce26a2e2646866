#pragma once
// Start-up options of the frame loop, read from the command line.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class CommandLine;

struct AppOptions {
    bool Headless = false;         // --headless
    int64_t Frames = -1;           // --frames N: stop after N frames (-1: run until quit)
    bool VirtualClock = false;     // --virtual-clock: fixed delta per frame, no sleeping
    float FixedDt = 1.0f / 60.0f;  // --fixed-dt S
    std::string CacheDir;          // --cache-dir DIR
    std::optional<uint32_t> Seed;  // --seed N
    std::string Backend;           // --backend NAME; empty: "window" unless headless
    std::string Screenshot;        // --screenshot ... (read by the rendering backends)
    int Width = 720;               // --width / --height: screen size in pixels
    int Height = 1280;
    int TargetFrameRate = 60;  // pacing of real-clock runs without vsync

    // Reads the flags above from CommandLine; malformed numbers keep the default with a warning.
    static AppOptions FromCommandLine();
    // The backend name to create: Backend, else "headless" or "window".
    std::string BackendName() const;
};

}  // namespace engine
