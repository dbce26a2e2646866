#include "engine/app/screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, ThePortraitWindowFitsTheScreenItOpensOnAtTheDesignProportions) {
    struct Case {
        int ScreenW, ScreenH;
        int WantW, WantH;
    };
    const Case cases[] = {
        {2560, 1600, 720, 1280},  // room to spare: the design size, never grown
        {1920, 1080, 546, 972},   // a landscape screen: its height decides
        {800, 2000, 720, 1280},   // tall enough, and 720 fits in 90 % of 800
        {600, 2000, 540, 960},    // a narrow screen: its width decides
        {0, 0, 720, 1280},        // no screen known: the design size
    };
    for (const Case& c : cases) {
        const engine::ScreenFit fit = engine::ScreenFit::Fit(720, 1280, c.ScreenW, c.ScreenH);
        EXPECT_EQ(fit.Width, c.WantW) << c.ScreenW << "x" << c.ScreenH;
        EXPECT_EQ(fit.Height, c.WantH) << c.ScreenW << "x" << c.ScreenH;
    }
}

}  // namespace
