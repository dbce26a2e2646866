// The colour upgrades, star boxes and rankings against the real game server process on
// loopback: a player earns stars by level reports, then the headless client opens the windows
// through the lobby's events, claims a box, replays a level, switches rankings and upgrades a
// colour with and without the material. Avatars are the server's stock pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "framework/state/state_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/rank_data.h"
#include "game/data/user_att_data.h"
#include "game/data/user_info.h"
#include "game/g_const.h"
#include "game/systems/rank/rank_sys.h"
#include "game/systems/rank/ui_rank_pop_up.h"
#include "game/systems/star_box/star_box_sys.h"
#include "game/systems/star_box/ui_star_box_pop_up.h"
#include "game/systems/user_att/ui_user_att_pop_up.h"
#include "game/systems/user_att/user_att_sys.h"
#include "protocol/prop_id.h"
#include "tests/game/systems/award/real_server_fixture.h"
#include "tests/game/systems/user_att/window_fixture.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_http_image.h"

namespace game::testing {
namespace {

using server::test::Crush;
using server::test::LevelReport;

class ProgressFlowsE2E : public WindowTestOn<RealServerSysTest> {
protected:
    void SetUp() override {
        RealServerSysTest::SetUp();
        if (HasFatalFailure()) return;
        // After the boot, which takes the address from the network settings: the server's own
        // stock avatars.
        UserInfo::S_AvatarBaseUrl = ServerUrl() + "/avatar/";
    }
    void TearDown() override {
        RealServerSysTest::TearDown();
        UserInfo::S_AvatarBaseUrl.clear();
    }
    static std::string Account(const char* tag) {
        static std::atomic<int> n{0};
        return std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + "-" +
               std::to_string(std::time(nullptr));
    }
    // Wins levels 1 to n with three stars each through a second connection of the account, with
    // damage enough for the first levels' monsters at the starting attack.
    void WinLevels(const std::string& account, int n) {
        server::test::GameClient other(_server->Port());
        ASSERT_EQ(other.Login(account).Code(), 0);
        for (int stage = 10001; stage < 10001 + n; ++stage) {
            const auto r = other.Post(
                std::string(protocol::ApiPath::StageComplete),
                LevelReport(other.PlayerId, stage, true, 3, {Crush(1, 12), Crush(2, 12), Crush(5, 14)}));
            ASSERT_EQ(r.Code(), 0) << r.Body.dump();
        }
    }
};

TEST_F(ProgressFlowsE2E, StarBoxesOpenClaimAtTheThresholdAndReplayALevel) {
    const std::string account = Account("boxes");
    WinLevels(account, 4);  // 12 stars: the first box (10) is reached, the second (25) is not
    ASSERT_TRUE(Login(account).has_value());
    ASSERT_EQ(Own(protocol::PropId::Stars), 12);

    Send(EventId::OpenStarBox);
    ASSERT_TRUE(PumpUntilShown());
    UIStarBoxPopUp* wnd = Sys<StarBoxSys>()->PopUp();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(TextAt(wnd, "Panel/StarCount/Text"), "x 12");
    EXPECT_TRUE(Shown(wnd, "Panel/Bar/ProgressPos/Box0/Claim"));
    EXPECT_TRUE(Shown(wnd, "Panel/Bar/ProgressPos/Box1/Locked"));

    const int coins = Own(protocol::PropId::Coins);
    EventProbe<GotAwardEvent> award(EventId::GotAward);
    Click(wnd, "Panel/Bar/ProgressPos/Box0/Claim");
    ASSERT_TRUE(PumpUntilShown());
    ASSERT_EQ(award.Seen.size(), 1u);
    EXPECT_EQ(Own(protocol::PropId::Boxes), 1);
    EXPECT_EQ(Own(protocol::PropId::Coins), coins + 100) << "the first box grants 100 coins";
    // The award window's close brings the boxes in again: the first one opened.
    ASSERT_TRUE(award.Seen[0].CloseHander);
    award.Seen[0].CloseHander();
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_TRUE(Shown(wnd, "Panel/Bar/ProgressPos/Box0/Opened"));
    EXPECT_TRUE(Shown(wnd, "Panel/Bar/ProgressPos/Box1/Locked"));

    // Replay level 2 from the list: straight into the level.
    ui::UIListView* list = Find<ui::UIListView>(wnd, "Panel/List");
    ASSERT_NE(list, nullptr);
    engine::GameObject* replay = nullptr;
    for (ui::UIListViewItem* item : list->LiveItems())
        if (item->Index() == 1)
            replay = item->GetGameObject()->GetTransform()->Find("Replay")->GetGameObject();
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(replay->ActiveInHierarchy());
    auto listeners = replay->GetComponent<ui::UIButton>()->onClick;
    ASSERT_EQ(listeners.size(), 1u);
    std::vector<StarStateArg> entered;
    fw::StateMgr::GetInstance()->RegisteState(std::make_unique<LevelStateProbe>(entered));
    listeners[0]();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].LevelId, 10002);
    EXPECT_EQ(Sys<StarBoxSys>()->PopUp(), nullptr);
}

TEST_F(ProgressFlowsE2E, RankingsOpenAndSwitchTabsWithoutASecondRequest) {
    const std::string account = Account("ranks");
    WinLevels(account, 2);
    const std::string avatarUrl = UserInfo::S_AvatarBaseUrl + "2.png";
    ASSERT_TRUE(Login(account, avatarUrl).has_value());

    Send(EventId::OpenRank);
    ASSERT_TRUE(PumpUntilShown());
    UIRankPopUp* wnd = Sys<RankSys>()->PopUp();
    ASSERT_NE(wnd, nullptr);
    const RunningRankPlayerInfo* self = Data().RankData->GetSelfRankInfoByType(RankDataType::TotalRank);
    ASSERT_NE(self, nullptr);
    EXPECT_GE(self->index, 1);
    EXPECT_EQ(self->integral, 2 * (144 + 144 + 196))
        << "two reports of two 12-cell crushes and a 14-cell one";
    EXPECT_EQ(TextAt(wnd, "Panel/Self/Score"), std::to_string(self->integral));
    EXPECT_GE(wnd->List()->GetElementAmount(), 1);
    // The avatar is the server's stock picture, for the own line and the player's line in the list.
    auto* avatar = Find<ui::UIHttpImage>(wnd, "Panel/Self/Avatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->ImageUrl, avatarUrl);
    ASSERT_TRUE(PumpUntil([&] { return avatar->State() == ui::UIHttpImageState::Loaded; }));
    const engine::SpritePtr& shown = Find<engine::Image>(wnd, "Panel/Self/Avatar")->GetSprite();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->IsPlaceholder);
    EXPECT_EQ(shown->Name, avatarUrl) << "the served picture, not the default one";

    Click(wnd, "Panel/Tabs/WeekRankBtn");
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_EQ(wnd->ViewType(), RankDataType::WeekRank);
    EXPECT_TRUE(Data().RankData->DataIsInitByType(RankDataType::WeekRank));
    ASSERT_TRUE(PumpUntilAnswered());
    // Back to the loaded one: shown in the same frame, nothing sent, nothing waited for.
    Click(wnd, "Panel/Tabs/TotalRankBtn");
    EXPECT_EQ(wnd->ViewType(), RankDataType::TotalRank);
    EXPECT_EQ(NetMgr::GetInstance()->SessionCount(), 0);
    EXPECT_FALSE(Common().IsWaiting());
    Click(wnd, "Panel/Tabs/WeekRankBtn");
    EXPECT_EQ(NetMgr::GetInstance()->SessionCount(), 0);
    EXPECT_FALSE(Data().RankData->DataIsInitByType(RankDataType::DayRank));
}

TEST_F(ProgressFlowsE2E, TheServerAnswersItsStockAvatarsAndNothingElseBesideThem) {
    server::test::GameClient web(_server->Port());
    const auto picture = web.Get("/avatar/2.png");
    EXPECT_EQ(picture.Status, 200);
    EXPECT_EQ(picture.Text.substr(0, 4), "\x89PNG");
    for (const char* path : {"/avatar/99.png", "/avatar/../Cfgs/LevelCfg.json",
                             "/avatar/%2e%2e/Cfgs/LevelCfg.json", "/avatar/2.png/", "/avatar/"})
        EXPECT_EQ(web.Get(path).Status, 404) << path;
}

TEST_F(ProgressFlowsE2E, UpgradeAColourWithAndWithoutTheMaterial) {
    const std::string account = Account("upgrade");
    WinLevels(account, 3);  // 432 red experience passes 300: red material
    ASSERT_TRUE(Login(account).has_value());
    ASSERT_GE(Own(protocol::PropId::MaterialOfColor(1)), 1);
    ASSERT_EQ(Own(protocol::PropId::MaterialOfColor(3)), 0);

    Send(EventId::ShowUserAtt);
    Frames(90);
    UIUserAttPopUp* wnd = Sys<UserAttSys>()->PopUp();
    ASSERT_NE(wnd, nullptr);
    const int coins = Own(protocol::PropId::Coins);
    Click(wnd, "Panel/Colors/C1/UpLvBtn");
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_EQ(Data().UserAttData->GetAttLv(1), 2);
    EXPECT_EQ(Own(protocol::PropId::Coins), coins - 100) << "the bag took the server's count";
    Frames(110);
    EXPECT_EQ(TextAt(wnd, "Panel/Colors/C1/CurLv"), "Lv.2");

    // Green has no material: refused on the spot. A bag that believes otherwise is corrected
    // by the server's refusal, code 102.
    Click(wnd, "Panel/Colors/C3/UpLvBtn");
    EXPECT_TRUE(HasBubble("道具不足"));
    EXPECT_EQ(NetMgr::GetInstance()->SessionCount(), 0);
    Frames(150);
    Bag().SyncBySvrChange({{protocol::PropId::MaterialOfColor(3), 5}});
    Click(wnd, "Panel/Colors/C3/UpLvBtn");
    ASSERT_TRUE(PumpUntilShown());
    EXPECT_TRUE(HasBubble("道具不足!"));
    EXPECT_EQ(Data().UserAttData->GetAttLv(3), 1);
}

}  // namespace
}  // namespace game::testing
