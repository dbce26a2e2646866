// The colour upgrade window against a stand-in server: the panels, the local cost check, the
// server's refusals and the upgrade with its animation.
#include "game/systems/user_att/user_att_sys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/transform.h"
#include "game/systems/user_att/ui_user_att_item.h"
#include "game/systems/user_att/ui_user_att_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "tests/game/systems/user_att/window_fixture.h"

namespace game::testing {
namespace {

using protocol::PropId::Coins;
using protocol::PropId::Hearts;

constexpr const char* kUpgradePath = "/monster/stage/upgrade_color";
// Paths are relative to the window's root, and colour n has its parts under Cn.
const std::string kPanel1 = "Panel/Colors/C1/";
const std::string kPanel2 = "Panel/Colors/C2/";
const std::string kPanel3 = "Panel/Colors/C3/";

class UserAttSysTest : public WindowTest {
protected:
    void SetUp() override {
        MetaSysTest::SetUp();
        // Colour 1 costs exactly what the bag holds, colour 2 more material than it holds,
        // colour 3 is at its top level.
        protocol::LoginRspData login;
        login.player_id = 5;
        login.name = "Tester";
        login.player_source_data = protocol::PlayerSourceList{{Coins, 500}, {Hearts, 5}, {10001, 3}};
        login.player_color_level_data = std::vector<protocol::PlayerColorLevelInfo>{
            {1, 1, 10, protocol::PlayerSourceList{{Coins, 100}, {10001, 3}}},
            {2, 4, 40, protocol::PlayerSourceList{{Coins, 100}, {10002, 5}}},
            {3, 9, 90, protocol::PlayerSourceList{}},
        };
        FillPlayer(login);
    }
    // Returns the system's window, or nullptr when none opened, so callers assert on it before
    // using it. The frames let positions be checked at rest.
    UIUserAttPopUp* Open() {
        Send(EventId::ShowUserAtt);
        Frames(90);  // the panels have slid in
        return Sys<UserAttSys>()->PopUp();
    }
    void Answer(const std::string& body) { stub.Route(kUpgradePath, 200, body, "application/json"); }
};

TEST_F(UserAttSysTest, PanelsShowLevelAttackAndCostAgainstTheBag) {
    UIUserAttPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(TextAt(wnd, "Panel/Coins/Num"), "500");
    EXPECT_EQ(TextAt(wnd, "Panel/Hearts/Num"), "5");
    EXPECT_EQ(TextAt(wnd, kPanel1 + "CurLv"), "Lv.1");
    EXPECT_EQ(TextAt(wnd, kPanel1 + "CurAtt"), "10");
    EXPECT_EQ(TextAt(wnd, kPanel1 + "NeedIcon/UpNeedCnt"), "100");
    EXPECT_EQ(TextAt(wnd, kPanel1 + "OwnInfo"), "<color=#3EFF03FF>3</color>/3") << "exactly enough is green";
    // Item 10002 is not in the bag at all, so it counts as 0 and the number turns red.
    EXPECT_EQ(TextAt(wnd, kPanel2 + "OwnInfo"), "<color=#FF1D62FF>0</color>/5");
    EXPECT_FALSE(Shown(wnd, kPanel1 + "LvAdd"));
    // At the top: level and attack, nothing to buy.
    EXPECT_EQ(TextAt(wnd, kPanel3 + "CurLv"), "Lv.9");
    // Shown is also false for a path that doesn't exist. Checking the same parts on panel 1 proves
    // that the names are right and that panel 3 really hides them.
    for (const char* part : {"UpLvBtn", "NeedIcon", "OwnInfo", "Magic"}) {
        EXPECT_FALSE(Shown(wnd, kPanel3 + part)) << part;
        EXPECT_TRUE(Shown(wnd, kPanel1 + part)) << part;
    }
    // The panels have come to rest in place.
    EXPECT_FLOAT_EQ(Find(wnd, "Panel/Colors/C3")->GetTransform()->LocalPosition().x, 0.0f);

    // A second request leaves the one window as it is; a bag change shows at once.
    Send(EventId::ShowUserAtt);
    EXPECT_EQ(Sys<UserAttSys>()->PopUp(), wnd);
    // The bag data changes first and the event follows, as the window reads the new amount when it
    // hears BagChanged.
    Data().BagData->SyncBySvrChange({{Coins, 420}});
    Send(EventId::BagChanged);
    EXPECT_EQ(TextAt(wnd, "Panel/Coins/Num"), "420");

    Click(wnd, "Panel/Close");
    Frames(2);
    EXPECT_EQ(Sys<UserAttSys>()->PopUp(), nullptr);
}

TEST_F(UserAttSysTest, ShortBagRefusesLocallyWithoutAskingTheServer) {
    UIUserAttPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    Click(wnd, kPanel2 + "UpLvBtn");
    // The local refusal has no exclamation mark, while the server's code 102 gives "道具不足!".
    // HasBubble compares whole texts, so this also tells which of the two checks refused.
    EXPECT_TRUE(HasBubble("道具不足"));
    // A request sent by mistake would need some frames to reach the server, so the hit count is
    // read only after these.
    Frames(10);
    EXPECT_EQ(stub.Hits(kUpgradePath), 0);
    EXPECT_FALSE(ui::UICommon::GetInstance()->IsWaiting());
}

TEST_F(UserAttSysTest, ServerRefusalsShowTheirBubbleAndChangeNothing) {
    // One answer of the server and what the player should see for it. An empty logLine means that
    // the log is not checked.
    struct Case {
        int status;
        std::string body;
        std::string bubble;
        std::string logLine;
    };
    const Case cases[] = {
        {200, R"({"code":102,"message":"short"})", "道具不足!", ""},
        {200, R"({"code":103,"message":"top"})", "服务器数据错误！！！", "code:103   message:top"},
        {200, R"({"code":0,"message":""})", "服务器数据为空", ""},  // no data
        {500, "oops", localize::LocalizeMgr::Text("10501"), ""},
    };
    UIUserAttPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The probe listens from before the first click, so a bag sync caused by any of the refusals
    // would be recorded.
    EventProbe<SyncBagDataBySvrEvent> bag(EventId::SyncBagDataBySvr);
    for (const Case& c : cases) {
        stub.Route(kUpgradePath, c.status, c.body, "application/json");
        Click(wnd, kPanel1 + "UpLvBtn");
        // The indicator must already be up here, because PumpUntilShown returns at once when
        // nobody is waiting and the bubble would then be looked for too early.
        EXPECT_TRUE(ui::UICommon::GetInstance()->IsWaiting());
        ASSERT_TRUE(PumpUntilShown());
        EXPECT_TRUE(HasBubble(c.bubble)) << c.body;
        if (!c.logLine.empty()) {
            EXPECT_TRUE(console.Contains(c.logLine)) << c.body;
        }
        // The stored level is checked after every refusal, so a failure points at the case that
        // changed it.
        EXPECT_EQ(Data().UserAttData->GetAttLv(1), 1);
        // Without this pause a bubble from one case could still be standing while the next one is
        // checked.
        Frames(150);  // the bubbles have gone
    }
    EXPECT_TRUE(bag.Seen.empty());
    EXPECT_EQ(TextAt(wnd, kPanel1 + "CurLv"), "Lv.1");
}

TEST_F(UserAttSysTest, UpgradeStoresTheAnswerSyncsTheBagAndAnimatesItsPanel) {
    UIUserAttPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EventProbe<SyncBagDataBySvrEvent> bag(EventId::SyncBagDataBySvr);
    // The answer fits the starting bag: 500 - 100 = 400 coins and 3 - 3 = 0 of item 10001. The
    // attack goes from 10 to 16, and upgrade_props holds the cost of the following level.
    Answer(R"({"code":0,"message":"","data":{"level":2,"color":1,"attack":16,)"
           R"("upgrade_props":[{"prop_id":1,"prop_num":200},{"prop_id":10001,"prop_num":6}]},)"
           R"("player_source_data":[{"prop_id":1,"prop_num":400},{"prop_id":10001,"prop_num":0}]})");
    Click(wnd, kPanel1 + "UpLvBtn");
    ASSERT_TRUE(PumpUntilShown());

    // One upgrade must sync the bag exactly once, with the items in the order of
    // player_source_data.
    ASSERT_EQ(bag.Seen.size(), 1u);
    ASSERT_EQ(bag.Seen[0].ItemList.size(), 2u);
    EXPECT_EQ(bag.Seen[0].ItemList[0].PropId, Coins);
    EXPECT_EQ(bag.Seen[0].ItemList[0].Num, 400);
    // The stored data already holds the new level here, before the animation has run. Only the
    // panel's labels lag behind.
    EXPECT_EQ(Data().UserAttData->GetAttLv(1), 2);
    EXPECT_EQ(Data().UserAttData->GetAttValue(1), 16);
    // The upgrade is the latest request the server has seen. The searched texts have no space
    // after the colon, so they depend on compact JSON.
    const auto body = stub.Requests().back().Body;
    EXPECT_NE(body.find("\"player_id\":5"), std::string::npos) << body;
    EXPECT_NE(body.find("\"color\":1"), std::string::npos) << body;

    // The gain floats up; the panel shows the new level when the animation is over.
    Frames(30);
    EXPECT_TRUE(Shown(wnd, kPanel1 + "LvAdd"));
    // The gain is the difference of the attack values, 16 - 10, and not the new attack itself.
    EXPECT_EQ(TextAt(wnd, kPanel1 + "LvAdd"), "+6");
    EXPECT_TRUE(wnd->Item(1)->IsAnimating());
    // Only the upgraded colour may animate, so its neighbour is checked at the same moment.
    EXPECT_FALSE(wnd->Item(2)->IsAnimating());
    // With the 30 frames above this makes 110, about 1.83 s at 60 frames a second, which is past
    // the end of the animation.
    Frames(80);  // the whole rise and fade is 1.7 s
    EXPECT_FALSE(wnd->Item(1)->IsAnimating());
    EXPECT_FALSE(Shown(wnd, kPanel1 + "LvAdd"));
    EXPECT_EQ(TextAt(wnd, kPanel1 + "CurLv"), "Lv.2");
    EXPECT_EQ(TextAt(wnd, kPanel1 + "CurAtt"), "16");
    // The next cost comes from the answer's upgrade_props, so the panel needs no second request to
    // show it.
    EXPECT_EQ(TextAt(wnd, kPanel1 + "NeedIcon/UpNeedCnt"), "200");
}

TEST_F(UserAttSysTest, QuickUpgradesOfOneColourRiseFromWhereTheGainRests) {
    UIUserAttPopUp* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    engine::Transform* gain = Find(wnd, kPanel1 + "LvAdd")->GetTransform();
    const engine::Vector3 rest = gain->LocalPosition();
    const UserAttLvUpTable up{{"ColorId", 1}, {"OldLv", 1}, {"NewLv", 2}, {"OldAtt", 10}, {"NewAtt", 16}};
    // Each answer comes while the last one's "+n" waits at its first height.
    float highest = rest.y;
    for (int i = 0; i < 3; ++i) {
        wnd->UpdateUI("OnUpAttLvBack", up);
        for (int f = 0; f < 50; ++f) {
            Frames(1);
            highest = std::max(highest, gain->LocalPosition().y);
        }
    }
    EXPECT_NEAR(highest, rest.y + 20, 0.01f);
    Frames(120);
    EXPECT_FALSE(wnd->Item(1)->IsAnimating());
    EXPECT_FALSE(Shown(wnd, kPanel1 + "LvAdd"));
    EXPECT_EQ(gain->LocalPosition(), rest);
    EXPECT_EQ(gain->LocalScale(), engine::Vector3(1, 1, 1));
}

}  // namespace
}  // namespace game::testing
