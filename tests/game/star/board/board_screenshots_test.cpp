// The board's pictures for the documentation, written only on request (MT_SCREENSHOT_DIR):
// a level in play, a bomb chain mid-blast and the discolor's choice board.

#include <cstdlib>
#include <filesystem>

#include "engine/app/offscreen_backend.h"
#include "engine/render/texture.h"
#include "game/star/board/star_discolor_hud.h"
#include "game/star/board/star_hud.h"
#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

class BoardPictureTest : public BoardTest {
protected:
    std::unique_ptr<engine::AppBackend> MakeBackend() override {
        auto backend = std::make_unique<engine::OffscreenBackend>();
        _drawing = backend.get();
        return backend;
    }
    void Save(const std::string& name) {
        std::filesystem::create_directories(_dir);
        EXPECT_TRUE(engine::SavePng(_drawing->Frame().Color(), _dir + "/" + name));
    }
    engine::OffscreenBackend* _drawing = nullptr;
    std::string _dir;
};

TEST_F(BoardPictureTest, WrittenWithTheScreenshots) {
    const char* dir = std::getenv("MT_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    _dir = dir;
    // In play: the table level after two crushes, energy on its way to the monster.
    for (int i = 0; i < 2; ++i) {
        const auto place = StarTapScript::BestPlace(Game());
        ASSERT_TRUE(place.has_value());
        TapAndSettle(place->first, place->second);
    }
    const auto place = StarTapScript::BestPlace(Game());
    ASSERT_TRUE(place.has_value());
    Tap(place->first, place->second);
    RunFrames(6);
    Save("board_play.png");
    RunUntilTappable();
    // A cross bomb whose blasts reach a bar and a square bomb.
    Play(MakeLv({"1234512345", "2345123451", "3451234512", "4512345123", "5123451234", "12H4512345",
                 "2345123451", "34S1234512", "4512345123", "51X3451234"},
                "", 5000));
    Tap(0, 2);
    RunFrames(12);
    Save("board_bomb_chain.png");
    RunUntilTappable();
    // The discolor's choice board over a cell at the left edge.
    Game().Hud()->OnUseDiscolorProp();
    Tap(3, 0);
    RunFrames(2);
    ASSERT_TRUE(Game().Hud()->Discolor()->IsBoardShown());
    Save("board_discolor.png");
}

}  // namespace
}  // namespace game::testing
