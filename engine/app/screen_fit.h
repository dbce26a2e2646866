#pragma once
// The window's first size: the portrait design size, shrunk (never grown) so that the whole
// window fits the screen it opens on with a margin for the desktop's bars and borders, at
// the design's proportions.

namespace engine {

struct ScreenFit {
    int Width = 0;
    int Height = 0;

    // Part of the screen's usable area the window may take at most.
    static constexpr float kScreenShare = 0.9f;
    // Screens smaller than this are taken as unknown: the design size is kept.
    static constexpr int kSmallestScreen = 100;

    static ScreenFit Fit(int designWidth, int designHeight, int screenWidth, int screenHeight);
};

}  // namespace engine
