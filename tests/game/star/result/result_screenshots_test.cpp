// The result windows' pictures for the documentation, over a level in play, written only on
// request (MT_SCREENSHOT_DIR): the win window while its bars fill, and the fail window.

#include <cstdlib>
#include <filesystem>

#include "engine/app/offscreen_backend.h"
#include "engine/render/texture.h"
#include "game/star/result/star_lv_fail_logic.h"
#include "game/star/result/star_lv_win_logic.h"
#include "tests/game/star/board/board_fixture.h"
#include "tests/game/star/result/result_fixture.h"

namespace game::testing {
namespace {

// Builds on the level's own fixture so that a board lies behind the windows, and brings its own
// recorder to stand in for the visit.
class ResultPictureTest : public BoardTest {
protected:
    std::unique_ptr<engine::AppBackend> MakeBackend() override {
        auto backend = std::make_unique<engine::OffscreenBackend>();
        // The backend's ownership passes to the caller; this pointer only borrows it.
        _drawing = backend.get();
        return backend;
    }
    void Save(const std::string& dir, const std::string& name) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(engine::SavePng(_drawing->Frame().Color(), dir + "/" + name));
    }
    engine::OffscreenBackend* _drawing = nullptr;
    RecordingRoot _root;
};

TEST_F(ResultPictureTest, WrittenWithTheScreenshots) {
    const char* dir = std::getenv("MT_SCREENSHOT_DIR");
    // Only an unset variable skips the test.
    if (!dir) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    _root.WinData.GotStarLvNum = 2;
    _root.WinData.MagicLvUpInfos = {Colour(1, 2, 2, 0.7f, 180), Colour(2, 1, 3, 0.4f, 420),
                                    Colour(3, 4, 5, 0.3f, 260), Colour(4, 3, 3, 0.9f, 90),
                                    Colour(5, 2, 3, 0.6f, 310)};
    _root.WinData.AwardItems = {{protocol::PropId::Coins, 120}, {protocol::PropId::Hammer, 1}};
    StarLvWinLogic win;
    win.Init(_root);
    win.DoWin();
    // Colour 2 gains two levels and needs 1.5 s, so at 1.25 s its bar is still moving and the
    // awards, due at 2.5 s, have not replaced the bars.
    RunSeconds(1.25f);
    Save(dir, "win_popup.png");
    // Closes the win window first, so that the second picture shows the fail window alone.
    win.UnInit();
    RunFrames(2);

    StarLvFailLogic fail;
    fail.Init(_root);
    fail.DoFail();
    // About 0.72 of the nine-second countdown is left in the picture.
    RunSeconds(2.5f);
    Save(dir, "fail_popup.png");
    fail.UnInit();
    RunFrames(2);
}

}  // namespace
}  // namespace game::testing
