// The pictures of the colour-upgrade, star-box and ranking windows for the documentation,
// drawn by the headless client and written only on request (MT_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/texture.h"
#include "game/data/user_lv_data_storage.h"
#include "game/systems/rank/rank_sys.h"
#include "game/systems/star_box/star_box_sys.h"
#include "game/systems/user_att/user_att_sys.h"
#include "protocol/prop_id.h"
#include "tests/game/systems/award/picture_fixture.h"
#include "tests/game/systems/user_att/window_fixture.h"
#include "ui/widget/ui_web_image_source.h"

namespace game::testing {
namespace {

// Web avatars as round faces in the tile colours; addresses ending in "none" fail.
class PictureAvatars : public ui::UIWebImageSource {
public:
    // The callback runs inside the call, with the arguments failed, sprite and error text. Nothing
    // is left pending, so the returned id is 0 and Cancel has nothing to do.
    uint32_t Load(const std::string& url, float, int, int, bool, Callback callback) override {
        // The length is checked first because url.size() - 4 would wrap around for an address
        // shorter than four characters.
        if (url.size() >= 4 && url.compare(url.size() - 4, 4, "none") == 0) {
            callback(true, nullptr, "404");
            return 0;
        }
        static const uint32_t kColours[] = {0xFFE84A5Fu, 0xFF3FA7F5u, 0xFF4CD07Du, 0xFFFFD23Fu, 0xFFA66CFFu};
        // The colour depends only on the address, so one player keeps one colour wherever the
        // avatar is drawn during a run.
        const uint32_t colour = kColours[std::hash<std::string>{}(url) % 5];
        auto tex = std::make_shared<engine::Texture>(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int dx = x - 32, dy = y - 32;
                const bool face = dx * dx + dy * dy < 30 * 30;
                // Two discs of radius 4, centred at (22, 26) and (42, 26), lie inside the face of
                // radius 30 around (32, 32). Pixels outside the face stay zero.
                const bool eye = (dx + 10) * (dx + 10) + (dy + 6) * (dy + 6) < 16 ||
                                 (dx - 10) * (dx - 10) + (dy + 6) * (dy + 6) < 16;
                tex->Pixels[static_cast<size_t>(y * 64 + x)] = !face ? 0u : (eye ? 0xFF2B2350u : colour);
            }
        callback(false, engine::Sprite::FromTexture(url, tex), "");
        return 0;
    }
    void Cancel(uint32_t) override {}
};

class ProgressPictureTest : public WindowTestOn<PictureSysTest> {
protected:
    void Save(const std::string& name) { SaveFrame(name); }
};

TEST_F(ProgressPictureTest, WrittenWithTheScreenshots) {
    if (PictureDir().empty()) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    // The avatars are swapped in before a window opens, so no picture waits for a real download.
    ui::UIWebImageSource::SetCurrent(std::make_shared<PictureAvatars>());

    protocol::LoginRspData login;
    login.player_id = 7;
    login.name = "Tester";
    login.avatar = "http://img.test/me.png";
    login.last_stage_id = 10008;
    login.player_source_data = protocol::PlayerSourceList{{protocol::PropId::Coins, 1260},
                                                          {protocol::PropId::Hearts, 5},
                                                          {protocol::PropId::Stars, 17},
                                                          {protocol::PropId::Boxes, 0},
                                                          {10001, 3},
                                                          {10002, 1},
                                                          {10004, 6}};
    // The bag gives the panels different states: colour 1 needs 3 of item 10001 and has 3, colour
    // 2 needs 2 of 10002 and has 1, colour 3 needs one 10003 and has none. Colour 5 has an empty
    // cost list, which marks the top level.
    login.player_color_level_data = std::vector<protocol::PlayerColorLevelInfo>{
        {1, 3, 14, protocol::PlayerSourceList{{1, 300}, {10001, 3}}},
        {2, 2, 12, protocol::PlayerSourceList{{1, 200}, {10002, 2}}},
        {3, 1, 10, protocol::PlayerSourceList{{1, 100}, {10003, 1}}},
        {4, 5, 18, protocol::PlayerSourceList{{1, 500}, {10004, 5}}},
        {5, 10, 28, protocol::PlayerSourceList{}},
    };
    UserLvDataStorage levels;
    levels.UserLvInfoList.emplace();
    const int stars[] = {3, 3, 2, 3, 1, 3, 2};
    // Levels 10001 to 10007 carry stars and the other 93 have none. The seven values add up to 17,
    // the same as the Stars entry in the login data.
    for (int k = 0; k < 100; ++k) levels.UserLvInfoList->push_back({k < 7, 10001 + k, k < 7 ? stars[k] : 0});
    // The id is set by hand because the login data reaches Me only in FillPlayer, which runs after
    // the level list has been stored.
    Me().PlayerId = 7;
    Data().DumpDataToLocal(levels);
    FillPlayer(login);

    Send(EventId::ShowUserAtt);
    Frames(100);
    Save("user_att_pop_up.png");
    // Each window is closed before the next one opens, so it cannot stand in the following
    // picture.
    Sys<UserAttSys>()->OnAttPopUpAction("Close", {});
    Frames(2);

    // The route has to exist before OpenStarBox sends the request. With 17 stars the total of 10
    // is reached, while 25 and 45 are not.
    stub.Route("/monster/stage/box_list", 200,
               R"({"code":0,"message":"","data":[{"id":1,"star_total":10},{"id":2,"star_total":25},)"
               R"({"id":3,"star_total":45}]})",
               "application/json");
    Send(EventId::OpenStarBox);
    ASSERT_TRUE(PumpUntilShown());
    Frames(60);
    Save("star_box_pop_up.png");
    Sys<StarBoxSys>()->OnPopUpAction("ClosePopUp", {});
    Frames(2);

    std::string lines;
    const char* names[] = {"Aurora", "Bramble", "Cobalt", "Dune", "Ember", "Fjord", "Garnet", "Harbor"};
    for (int i = 1; i <= 40; ++i) {
        if (i > 1) lines += ",";
        // Row 5 gets the address that PictureAvatars refuses, so the picture also shows a row
        // whose avatar failed to load.
        const std::string avatar = i == 5 ? "http://img.test/none" : "http://img.test/" + std::to_string(i);
        // Row 12 becomes Dune12 with 98000 - 12 * 1370 = 81560 points, which agrees with the
        // player_rank and player_score sent below. Change the formula and those two values
        // together.
        lines += R"({"name":")" + std::string(names[(i - 1) % 8]) + std::to_string(i) + R"(","avatar":")" +
                 avatar + R"(","score":)" + std::to_string(98000 - i * 1370) + R"(,"daily_rank":)" +
                 std::to_string(i) + "}";
    }
    stub.Route("/monster/rank/total_rank", 200,
               R"({"code":0,"message":"","data":{"player_rank":12,"player_score":81560,"rank_arr":[)" +
                   lines + "]}}",
               "application/json");
    Send(EventId::OpenRank);
    ASSERT_TRUE(PumpUntilShown());
    Frames(30);
    Save("rank_pop_up.png");
    // The current source is static state and would otherwise outlast this test.
    ui::UIWebImageSource::SetCurrent(nullptr);
}

}  // namespace
}  // namespace game::testing
