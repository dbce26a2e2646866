// A consumption lowers the bag at once and is reported; the server's counts then win, and a
// failed report only writes an error line. The coin-advert window opens once and both of its
// buttons close it.
#include <nlohmann/json.hpp>
#include <string>

#include "game/systems/award/ui_coin_ad_pop_up.h"
#include "protocol/api_path.h"
#include "protocol/prop_id.h"
#include "protocol/sync_consume_proto.h"
#include "tests/game/systems/award/meta_sys_fixture.h"

namespace game::testing {
namespace {

namespace PropId = protocol::PropId;
const std::string kConsume(protocol::ApiPath::StageConsume);

// Each test starts from a bag of 500 coins and one hammer. Consumption goes in through the event
// instead of a call on the shop system, so the tests also cover that the system listens for it.
class ShopSysTest : public MetaSysTest {
protected:
    void SetUp() override {
        MetaSysTest::SetUp();
        Bag().SyncBySvrChange({{PropId::Coins, 500}, {PropId::Hammer, 1}});
    }
    // The argument lives on this stack frame, so a listener has to read it before Send returns.
    static void Consume(int propId, int cnt, int source) {
        SyncConsumePropArg arg;
        arg.PropId = propId;
        arg.ConsumeCnt = cnt;
        arg.Source = source;
        Send(EventId::SyncConsumeProp, &arg);
    }
};

TEST_F(ShopSysTest, AHammerBoughtWithCoinsLowersThemAtOnceAndTheServerCountWins) {
    // The answer's 250 differs on purpose from the local 500 - 30 = 470, so the final count can
    // only have come from the server.
    stub.Route(kConsume, 200,
               R"({"code":0,"message":"","player_source_data":[{"prop_id":1,"prop_num":250}]})");
    // Created after SetUp has filled the bag, so it starts at zero: the local deduction is the
    // first change and the server's count the second.
    EventCounter changed(EventId::BagChanged);
    Consume(PropId::Coins, 30, protocol::ConsumeScene::Hammer);
    EXPECT_EQ(470, Own(PropId::Coins)) << "before any answer";
    EXPECT_EQ(1, changed.Count);
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_EQ(250, Own(PropId::Coins));
    EXPECT_EQ(2, changed.Count);
    ASSERT_EQ(1, stub.Hits(kConsume));
    const auto body = nlohmann::json::parse(stub.Requests().back().Body);
    EXPECT_EQ(7, body["player_id"]);
    EXPECT_EQ(4, body["scenes"]);
    EXPECT_EQ(nlohmann::json::parse(R"([{"prop_id":1,"prop_num":30}])"), body["props"]);
    EXPECT_EQ(0, Common().BubbleCount());
}

TEST_F(ShopSysTest, AFailedReportKeepsTheLocalCountAndOnlyWritesAnErrorLine) {
    struct Case {
        int Status;
        const char* Body;
        const char* Line;
    };
    const Case cases[] = {
        {500, "", "Sync Sonsume Net Error"},
        {200, R"({"code":102,"message":"not enough"})", "Sync Sonsume Error:not enough"},
        {200, "not json", "Sync Sonsume Error:"},
        // Success without counts: nothing to take.
        {200, R"({"code":0,"message":""})", nullptr},
    };
    // SetUp's single hammer would not last four cases.
    Bag().SyncBySvrChange({{PropId::Hammer, 10}});
    int expected = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        console.Clear();
        stub.Route(kConsume, c.Status, c.Body);
        Consume(PropId::Hammer, 1, protocol::ConsumeScene::Hammer);
        // The count carries over from case to case, 9, 8, 7 and then 6, so a failed report that
        // gave its hammer back would show here.
        --expected;
        ASSERT_TRUE(PumpUntilAnswered());
        EXPECT_EQ(expected, Own(PropId::Hammer));
        if (c.Line != nullptr) {
            EXPECT_TRUE(console.Contains(engine::ConsoleLevel::Error, c.Line));
        } else {
            EXPECT_EQ(0, console.Count(engine::ConsoleLevel::Error));
        }
        EXPECT_EQ(0, Common().BubbleCount());
    }
}

TEST_F(ShopSysTest, NothingConsumedIsNeitherTakenNorReported) {
    EventCounter changed(EventId::BagChanged);
    Consume(PropId::Coins, 0, protocol::ConsumeScene::Revive);
    Consume(PropId::Coins, -5, protocol::ConsumeScene::Revive);
    // Gives a report sent by mistake the time to reach the stub before its hits are read.
    Frames(5);
    EXPECT_EQ(500, Own(PropId::Coins));
    EXPECT_EQ(0, changed.Count);
    EXPECT_EQ(0, stub.Hits(kConsume));
}

TEST_F(ShopSysTest, TheCoinAdvertWindowOpensOnceAndBothButtonsCloseIt) {
    for (const char* button : {"Got", "Close"}) {
        SCOPED_TRACE(button);
        Send(EventId::ShowCoinAdPopUp);
        // The second event arrives with the window still open and must not stack another one. The
        // second round of the loop also shows that a closed window can be opened again.
        Send(EventId::ShowCoinAdPopUp);
        ASSERT_NE(nullptr, Sys<ShopSys>()->CoinAdPopUp());
        EXPECT_EQ(1, WndCount());
        Sys<ShopSys>()->CoinAdPopUp()->Action(button);
        EXPECT_EQ(nullptr, Sys<ShopSys>()->CoinAdPopUp());
        EXPECT_EQ(0, WndCount());
    }
    EXPECT_EQ(500, Own(PropId::Coins)) << "nothing is granted through it";
}

}  // namespace
}  // namespace game::testing
