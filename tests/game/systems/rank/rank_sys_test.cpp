// The rankings window against a stand-in server: each ranking asked for once, tabs that switch
// without asking again, background loads on entering the lobby, the lines and their avatars.
#include "game/systems/rank/rank_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/input/scroll_rect.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "game/g_const.h"
#include "game/systems/rank/ui_rank_pop_up.h"
#include "localize/localize_mgr.h"
#include "tests/game/systems/user_att/window_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_web_image_source.h"

namespace game::testing {
namespace {

constexpr const char* kTotal = "/monster/rank/total_rank";
constexpr const char* kWeek = "/monster/rank/weekly_rank";
constexpr const char* kDay = "/monster/rank/daily_rank";

// Answers every web image at once: a picture for the addresses it knows, an error otherwise.
class WebImages : public ui::UIWebImageSource {
public:
    std::vector<std::string> Asked;
    std::string Known = "http://img.test/";
    uint32_t Load(const std::string& url, float, int, int, bool, Callback callback) override {
        Asked.push_back(url);
        const bool known = url.rfind(Known, 0) == 0;
        engine::SpritePtr picture;
        if (known) {
            picture = std::make_shared<engine::Sprite>();
            picture->Name = url;
        }
        callback(!known, picture, known ? "" : "404");
        return 0;
    }
    void Cancel(uint32_t) override {}
};

// A ranking of n lines; line i (from 1) has avatar "<base><i>.png", the last one none.
std::string Ranking(int ownRank, int n, const std::string& base = "http://img.test/", int code = 0) {
    std::string lines;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) lines += ",";
        const std::string avatar = i == n ? "" : base + std::to_string(i) + ".png";
        lines += R"({"name":"P)" + std::to_string(i) + R"(","avatar":")" + avatar + R"(","score":)" +
                 std::to_string(10000 - i) + R"(,"daily_rank":)" + std::to_string(i) + "}";
    }
    return R"({"code":)" + std::to_string(code) + R"(,"message":"","data":{"player_rank":)" +
           std::to_string(ownRank) + R"(,"player_score":77,"rank_arr":[)" + lines + "]}}";
}

class RankSysTest : public WindowTest {
protected:
    void SetUp() override {
        MetaSysTest::SetUp();
        ui::UIWebImageSource::SetCurrent(_images);
        Me().PlayerName = "Me";
        Me().AvatarUrl = "http://img.test/me.png";
        stub.Route(kTotal, 200, Ranking(12, 30), "application/json");
        stub.Route(kWeek, 200, Ranking(3, 4, "http://img.test/", 200), "application/json");
        stub.Route(kDay, 200, Ranking(0, 0), "application/json");
    }
    void TearDown() override {
        MetaSysTest::TearDown();
        ui::UIWebImageSource::SetCurrent(nullptr);
    }
    UIRankPopUp* Wnd() { return Sys<RankSys>()->PopUp(); }
    int Requests() { return stub.Hits(kTotal) + stub.Hits(kWeek) + stub.Hits(kDay); }
    // Line k's part, or nullptr when line k is not in view.
    engine::GameObject* LinePart(int k, const std::string& part) {
        for (ui::UIListViewItem* item : Wnd()->List()->LiveItems()) {
            if (item->Index() != k) continue;
            engine::Transform* t = item->GetGameObject()->GetTransform()->Find(part);
            return t != nullptr ? t->GetGameObject() : nullptr;
        }
        return nullptr;
    }
    bool LineShows(int k, const std::string& part) {
        engine::GameObject* go = LinePart(k, part);
        return go != nullptr && go->ActiveInHierarchy();
    }

    std::shared_ptr<WebImages> _images = std::make_shared<WebImages>();
};

TEST_F(RankSysTest, OpeningLoadsTheTotalRankingAndTabsAskOnlyForWhatIsNotLoaded) {
    Send(EventId::OpenRank);
    EXPECT_TRUE(Common().IsWaiting());
    ASSERT_TRUE(PumpUntilShown());
    UIRankPopUp* wnd = Wnd();
    ASSERT_NE(wnd, nullptr);
    Frames(2);
    EXPECT_EQ(wnd->ViewType(), RankDataType::TotalRank);
    EXPECT_TRUE(Shown(wnd, "Panel/Tabs/TotalRankBtn/Sel"));
    EXPECT_FALSE(Shown(wnd, "Panel/Tabs/WeekRankBtn/Sel"));
    EXPECT_EQ(TextAt(wnd, "Panel/Self/Rank"), "12");
    EXPECT_EQ(TextAt(wnd, "Panel/Self/Name"), "Me");
    EXPECT_EQ(TextAt(wnd, "Panel/Self/Score"), "77");
    EXPECT_EQ(wnd->List()->GetElementAmount(), 30);
    EXPECT_LT(wnd->List()->ItemObjectCount(), 30) << "only the lines in view exist";
    EXPECT_TRUE(wnd->List()->GetScrollRect()->Enabled()) << "scrolling is back a frame later";

    // Badges by rank; the avatars of the lines in view only, a missing one keeps the default.
    EXPECT_TRUE(LineShows(0, "Badge1"));
    EXPECT_FALSE(LineShows(0, "Plain"));
    EXPECT_TRUE(LineShows(2, "Badge3"));
    EXPECT_TRUE(LineShows(3, "Plain"));
    EXPECT_FALSE(LineShows(3, "Badge3"));
    EXPECT_FALSE(LineShows(0, "Mark"));
    EXPECT_NE(std::find(_images->Asked.begin(), _images->Asked.end(), "http://img.test/1.png"),
              _images->Asked.end());
    EXPECT_EQ(std::find(_images->Asked.begin(), _images->Asked.end(), "http://img.test/25.png"),
              _images->Asked.end());
    EXPECT_NE(std::find(_images->Asked.begin(), _images->Asked.end(), "http://img.test/me.png"),
              _images->Asked.end());
    EXPECT_EQ(Requests(), 1);

    // Scrolled to the end, a line object reused for the last player (who has no avatar) shows
    // the default picture, not the one of the player it showed before.
    wnd->List()->MoveElementInScrollArea(29, true);
    Frames(2);
    engine::GameObject* last = LinePart(29, "Avatar");
    ASSERT_NE(last, nullptr);
    const engine::SpritePtr& lastShown = last->GetComponent<engine::Image>()->GetSprite();
    ASSERT_NE(lastShown, nullptr);
    EXPECT_EQ(lastShown->Name.rfind("http", 0), std::string::npos) << lastShown->Name;
    wnd->List()->MoveElementInScrollArea(0, true);
    Frames(2);

    // Another tab asks its ranking once (200 is success there); back to a loaded tab at once.
    Click(wnd, "Panel/Tabs/WeekRankBtn");
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_EQ(wnd->ViewType(), RankDataType::WeekRank);
    EXPECT_EQ(wnd->List()->GetElementAmount(), 4);
    EXPECT_EQ(TextAt(wnd, "Panel/Self/Rank"), "3");
    Click(wnd, "Panel/Tabs/TotalRankBtn");
    EXPECT_FALSE(Common().IsWaiting());
    EXPECT_EQ(wnd->ViewType(), RankDataType::TotalRank);
    Click(wnd, "Panel/Tabs/TotalRankBtn");  // the tab shown: nothing asked
    Click(wnd, "Panel/Tabs/WeekRankBtn");
    Frames(5);
    EXPECT_EQ(stub.Hits(kTotal), 1);
    EXPECT_EQ(stub.Hits(kWeek), 1);

    // An empty ranking shows only the own line.
    Click(wnd, "Panel/Tabs/DayRankBtn");
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_EQ(wnd->List()->GetElementAmount(), 0);
    // The player is not in it: the own line says so rather than "0".
    EXPECT_FALSE(Shown(wnd, "Panel/Self/Rank"));
    EXPECT_TRUE(Shown(wnd, "Panel/Self/Unranked"));
    EXPECT_EQ(TextAt(wnd, "Panel/Self/Unranked"), Text("11109"));
    Click(wnd, "Panel/Tabs/WeekRankBtn");
    EXPECT_TRUE(Shown(wnd, "Panel/Self/Rank"));
    EXPECT_FALSE(Shown(wnd, "Panel/Self/Unranked"));

    Click(wnd, "Panel/CloseBtn");
    EXPECT_EQ(Wnd(), nullptr);
    Send(EventId::OpenRank);  // loaded: at once, no request
    EXPECT_NE(Wnd(), nullptr);
    EXPECT_EQ(Requests(), 3);
}

TEST_F(RankSysTest, EnteringTheLobbyLoadsWhatIsMissingInTheBackgroundOnce) {
    stub.Route(kDay, 500, "down");
    fw::SysMgr::GetInstance()->OnStateChanged(GConst::StateKey::Login, GConst::StateKey::Lobby, {});
    EXPECT_FALSE(Common().IsWaiting());
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(Requests(), 3);
    EXPECT_TRUE(Bubbles().empty()) << "background failures are silent";
    EXPECT_TRUE(Data().RankData->DataIsInitByType(RankDataType::TotalRank));
    EXPECT_TRUE(Data().RankData->DataIsInitByType(RankDataType::WeekRank));
    EXPECT_FALSE(Data().RankData->DataIsInitByType(RankDataType::DayRank));

    // The next entry asks only for the one that failed; a loaded ranking opens at once.
    stub.Route(kDay, 200, Ranking(0, 0), "application/json");
    fw::SysMgr::GetInstance()->OnStateChanged(GConst::StateKey::Star, GConst::StateKey::Lobby, {});
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(Requests(), 4);
    fw::SysMgr::GetInstance()->OnStateChanged(GConst::StateKey::Star, GConst::StateKey::Lobby, {});
    Frames(5);
    EXPECT_EQ(Requests(), 4);
    Send(EventId::OpenRank);
    EXPECT_NE(Wnd(), nullptr);
    EXPECT_EQ(Requests(), 4);
}

TEST_F(RankSysTest, OpeningWhileTheBackgroundLoadIsOutWaitsForItsAnswer) {
    fw::SysMgr::GetInstance()->OnStateChanged(GConst::StateKey::Login, GConst::StateKey::Lobby, {});
    Send(EventId::OpenRank);
    EXPECT_TRUE(Common().IsWaiting());
    ASSERT_TRUE(PumpUntilShown());
    ASSERT_NE(Wnd(), nullptr);
    EXPECT_EQ(Wnd()->ViewType(), RankDataType::TotalRank);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(stub.Hits(kTotal), 1) << "the background answer served the window";
    EXPECT_EQ(Requests(), 3);
}

TEST_F(RankSysTest, OnDemandFailuresShowTheirBubbleAndOpenNothing) {
    for (const FailedAnswer& c : FailedAnswers()) {
        stub.Route(kTotal, c.Status, c.Body, "application/json");
        Send(EventId::OpenRank);
        ASSERT_TRUE(PumpUntilShown());
        EXPECT_TRUE(HasBubble(c.Bubble)) << c.Body;
        EXPECT_EQ(Wnd(), nullptr) << c.Body;
        EXPECT_FALSE(Data().RankData->DataIsInitByType(RankDataType::TotalRank));
        Frames(150);
    }
}

}  // namespace
}  // namespace game::testing
