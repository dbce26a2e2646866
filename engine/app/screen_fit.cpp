#include "engine/app/screen_fit.h"

#include <algorithm>

namespace engine {

ScreenFit ScreenFit::Fit(int designWidth, int designHeight, int screenWidth, int screenHeight) {
    ScreenFit fit{std::max(designWidth, 1), std::max(designHeight, 1)};
    if (screenWidth < kSmallestScreen || screenHeight < kSmallestScreen) return fit;
    const float scale =
        std::min({1.0f, screenWidth * kScreenShare / fit.Width, screenHeight * kScreenShare / fit.Height});
    fit.Width = std::max(1, static_cast<int>(fit.Width * scale));
    fit.Height = std::max(1, static_cast<int>(fit.Height * scale));
    return fit;
}

}  // namespace engine
