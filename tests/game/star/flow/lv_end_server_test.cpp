// The level flow against the real game server process: the test player logs in, wins a level
// by playing it through the board, and the answer to its report is spoilt once on the way back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "game/data/bag_data.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/star_data.h"
#include "game/test_boot_login.h"
#include "loopback_proxy.h"
#include "protocol/prop_id.h"
#include "server_harness.h"
#include "tests/game/star/flow/flow_fixture.h"

namespace game::testing {
namespace {

class FlowServerTest : public FlowTest {
protected:
    static void SetUpTestSuite() {
        _db = new server::test::TestDatabase(false);
        _process = new server::test::ServerProcess();
        const char* src = std::getenv("MT_SOURCE_DIR");
        // The client's own tables, so both sides know the same levels.
        if (!_process->Start(_db->Database(), std::string(src ? src : ".") + "/content"))
            _startError = _process->Error;
    }
    static void TearDownTestSuite() {
        delete _process;
        delete _db;
        _process = nullptr;
        _db = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(_startError.empty()) << _startError;
        _proxy = std::make_unique<nettest::LoopbackProxy>(_process->Port());
        _serverUrl = _proxy->Url();
        _timeUrl =
            "http://127.0.0.1:" + std::to_string(_process->Port()) + std::string(protocol::ApiPath::Time);
        FlowTest::SetUp();
    }
    void TearDown() override {
        FlowTest::TearDown();
        _proxy.reset();
    }
    bool LogIn() {
        std::optional<bool> ok;
        TestBootLogin::Login([&](bool r) { ok = r; });
        return RunUntil([&] { return ok.has_value(); }, 1000000) && *ok;
    }
    int Coins() { return DataMgr::GetInstance()->BagData->GetOwnCnt(protocol::PropId::Coins); }

    std::unique_ptr<nettest::LoopbackProxy> _proxy;
    inline static server::test::TestDatabase* _db = nullptr;
    inline static server::test::ServerProcess* _process = nullptr;
    inline static std::string _startError;
};

// The first answer to the report of a won level is lost on the way back, or replaced by one
// that cannot be read: the server has applied the report either way. The repeat goes under the
// same key, the server answers it with its kept answer, and the reward counts once.
TEST_F(FlowServerTest, AWonLevelWhoseAnswerIsLostOrUnreadableOnceIsRecordedAndAppliedOnce) {
    ASSERT_TRUE(LogIn());
    using Mode = nettest::LoopbackProxy::Mode;
    for (const Mode spoil : {Mode::DropAnswer, Mode::GarbleAnswer}) {
        SCOPED_TRACE(spoil == Mode::DropAnswer ? "lost" : "unreadable");
        _results.clear();
        _syncs.clear();
        const int coinsBefore = Coins();
        EnterLevel(kLvId);
        // A new player's attack, as the server counts it.
        StarData::GetInstance()->FillTestData({10, 10, 10, 10, 10}, 1);
        _proxy->SetMode(spoil);
        const int forwarded = _proxy->Forwarded();
        // The biggest group every time, until no move is left; the first report's answer is spoilt.
        ASSERT_TRUE(RunUntil(
            [&] {
                if (_proxy->Forwarded() > forwarded) _proxy->SetMode(Mode::Forward);
                if (!Logic().IsOver() && Game()->Desk()->CanTap) {
                    if (const auto place = StarTapScript::BestPlace(*Game()))
                        StarTapScript::TapPlace(*Game(), place->first, place->second);
                }
                return !_results.empty() || !_lobby->Entries.empty();
            },
            1000000));
        ASSERT_EQ(std::vector<bool>{true}, _results) << "the level is won by its biggest groups";
        EXPECT_EQ(forwarded + 2, _proxy->Forwarded());
        std::vector<std::string> keys;
        for (const std::string& head : _proxy->Heads()) {
            const auto at = head.find("Idempotency-Key: ");
            if (at != std::string::npos) keys.push_back(head.substr(at, head.find('\r', at) - at));
        }
        ASSERT_GE(keys.size(), 2u);
        EXPECT_EQ(keys[keys.size() - 2], keys.back()) << "the repeat goes under the first key";
        EXPECT_TRUE(Passed(kLvId));
        // The server's counts, sent once to the bag.
        ASSERT_EQ(1u, _syncs.size());
        int coinsAnswered = -1;
        for (const PropItem& item : _syncs[0])
            if (item.PropId == protocol::PropId::Coins) coinsAnswered = item.Num;
        EXPECT_GT(coinsAnswered, coinsBefore) << "the level's reward";

        // The coins the answer says were won: the level's reward and the colours' level-up rewards.
        int reward = 0;
        const auto& rsp = Logic().CachedRsp();
        ASSERT_TRUE(rsp.data.has_value());
        auto addCoins = [&reward](const std::optional<protocol::PlayerSourceList>& list) {
            for (const auto& p : list.value_or(protocol::PlayerSourceList{}))
                if (p.prop_id == protocol::PropId::Coins) reward += p.prop_num;
        };
        addCoins(rsp.data->stage_reward);
        for (const auto& magic :
             rsp.data->color_magic.value_or(std::vector<protocol::LvEndProto::MagicData>{}))
            addCoins(magic.reward);
        EXPECT_EQ(coinsBefore + reward, coinsAnswered);

        // A fresh login reads what the server kept: the reward once, the level passed.
        ASSERT_TRUE(LogIn());
        EXPECT_EQ(coinsAnswered, Coins());
        EXPECT_TRUE(Passed(kLvId));
        EXPECT_NE(kLvId, DataMgr::GetInstance()->UserLvData->GetWaitPlayLvCfg()->Id);
    }
}

}  // namespace
}  // namespace game::testing
