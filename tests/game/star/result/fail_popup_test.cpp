// The fail window: the bonus texts from the global table, the countdown back to the lobby, and
// revives paid with coins.

#include <optional>

#include "engine/core/json_record.h"
#include "engine/input/slider.h"
#include "engine/render/text.h"
#include "framework/event/event_mgr.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/global_cfg.h"
#include "game/event_args.h"
#include "game/star/result/star_lv_fail_logic.h"
#include "game/star/result/ui_star_fail_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/tables/table_file.h"
#include "tests/game/star/bubble_texts.h"
#include "tests/game/star/result/result_fixture.h"
#include "ui/common/ui_common.h"

namespace game::testing {
namespace {

// The defaulted comparison covers all three fields, so a whole list of events can be checked with
// one EXPECT_EQ.
struct Consumed {
    int PropId, Cnt, Source;
    bool operator==(const Consumed&) const = default;
};
// Global because the handler is a plain function with no fixture to write to; SetUp empties it so
// that tests do not see each other's events.
std::vector<Consumed> g_consumed;
void OnConsume(const fw::EventArg* arg) {
    // The cast is unchecked and holds because the handler is registered for SyncConsumeProp alone.
    const auto* a = static_cast<const SyncConsumePropArg*>(arg);
    g_consumed.push_back({a->PropId, a->ConsumeCnt, a->Source});
}

class FailPopUpTest : public ResultTest {
protected:
    // The base class goes first, since it boots the framework whose event manager is used here.
    // The handler is in place before the logic can spend anything.
    void SetUp() override {
        ResultTest::SetUp();
        g_consumed.clear();
        fw::EventMgr::GetInstance()->AddEventHandler(EventId::SyncConsumeProp,
                                                     fw::EventHandler::Of(&OnConsume));
        _logic.Init(_root);
    }
    // Undoes SetUp while the framework still runs: the base class ends the app, so it comes last.
    // The handler is built afresh for removal and matches by its function. The text reader is
    // static and would otherwise reach the next test.
    void TearDown() override {
        _logic.UnInit();
        fw::EventMgr::GetInstance()->RemoveEventHandler(EventId::SyncConsumeProp,
                                                        fw::EventHandler::Of(&OnConsume));
        CfgMgr::S_PackagedTextReader = nullptr;
        ResultTest::TearDown();
    }
    // Valid only while the window is open, because FailPopUp returns null once it has closed.
    UIStarFailPopUp& Wnd() { return *_logic.FailPopUp(); }
    std::string TextAt(const std::string& path) {
        return Find(Wnd(), path)->GetComponent<engine::Text>()->GetText();
    }
    float Countdown() { return Find(Wnd(), "Panel/Countdown")->GetComponent<engine::Slider>()->Value(); }
    // Opens the window and waits out the panel's opening, so taps land where the buttons rest.
    void OpenFail() {
        _logic.DoFail();
        ASSERT_NE(_logic.FailPopUp(), nullptr);
        // These 30 frames also run the countdown, so a test that times it from the start calls
        // DoFail directly.
        RunSeconds(0.5f);
    }

    StarLvFailLogic _logic;
};

TEST(StarLvFailLogicTest, BonusesReadAsWholePercentages) {
    // The fraction 0.125 is exact in binary, so 12.5 is a true tie. The expected 13 shows that
    // ties go up, where rounding half to even would give 12.
    const std::tuple<const char*, float, const char*> cases[] = {
        {"HP-{0:0%}", 0.1f, "HP-10%"},     {"Num+{0:0%}", 0.25f, "Num+25%"}, {"Atk+{0:0%}", 0.0f, "Atk+0%"},
        {"Atk+{0:0%}", 0.125f, "Atk+13%"}, {"Atk+{0:0%}", 1.5f, "Atk+150%"},
    };
    for (const auto& [pattern, fraction, text] : cases)
        EXPECT_EQ(StarLvFailLogic::FormatPercent(pattern, fraction), text) << fraction;
}

// The table holds ten-thousandths: 1000 reads as 10% and 2500 as 25%.
TEST_F(FailPopUpTest, TheWindowShowsTheGlobalTablesBonusesAndPrices) {
    protocol::TableFile<protocol::GlobalCfgEntry> globals;
    auto row = [](std::string name, std::vector<std::string> value) {
        protocol::GlobalCfgEntry e;
        e.Name = std::move(name);
        e.Value = std::move(value);
        return e;
    };
    // An empty value counts as 0.
    globals._entryList = {row("HpReduce", {"1000"}), row("GridAdd", {"2500"}), row("AttackAdd", {})};
    const std::string text = engine::json::ToJson(globals);
    // The lambda keeps its own copy of the text, because the static reader is called after this
    // statement. It answers for the global table's path and returns nothing for others.
    CfgMgr::S_PackagedTextReader = [text](const std::string& path) -> std::optional<std::string> {
        if (path == "Cfgs/" + std::string(GlobalCfg::S_TypeName)) return text;
        return std::nullopt;
    };
    // Drops the tables already loaded, so that the window's values are read through the new
    // reader.
    CfgMgr::GetInstance()->ClearAll();
    OpenFail();
    EXPECT_EQ(TextAt("Panel/Bonuses/BufferHp/Value"), "HP-10%");
    EXPECT_EQ(TextAt("Panel/Bonuses/BufferAddGrid/Value"), "Num+25%");
    EXPECT_EQ(TextAt("Panel/Bonuses/BufferAddAtt/Value"), "Atk+0%");
    for (const char* b : {"BufferHp", "BufferAddGrid", "BufferAddAtt"})
        EXPECT_EQ(TextAt(std::string("Panel/Bonuses/") + b + "/Price/Text"), "100") << b;
    // A second fail while the window is open changes nothing.
    UIStarFailPopUp* first = _logic.FailPopUp();
    _logic.DoFail();
    RunFrames(1);
    EXPECT_EQ(_logic.FailPopUp(), first);
    EXPECT_EQ(ui::UGUIRoot::GetInstance()->WndCount(), 1);
}

TEST_F(FailPopUpTest, WithoutATapTheCountdownReturnsToTheLobbyAfterNineSeconds) {
    _logic.DoFail();
    EXPECT_FLOAT_EQ(Countdown(), 1.0f);
    // Half of the nine seconds, so the bar stands at 0.5. The next two steps stop at 8.9 s and 9.1
    // s, either side of the end.
    RunSeconds(4.5f);
    EXPECT_NEAR(Countdown(), 0.5f, 0.01f) << "linear";
    RunSeconds(4.4f);
    EXPECT_TRUE(_root.Calls.empty());
    EXPECT_NE(_logic.FailPopUp(), nullptr);
    RunSeconds(0.2f);
    EXPECT_EQ(_root.Calls, std::vector<std::string>{"DoOverBack"});
    EXPECT_EQ(_logic.FailPopUp(), nullptr);
    EXPECT_TRUE(g_consumed.empty());
}

TEST_F(FailPopUpTest, ReviveNeedsOneHundredCoinsAndTheCountdownEndsWithTheWindow) {
    // 99 coins: a bubble in the player's language, and the window and its countdown go on.
    SetCoins(99);
    OpenFail();
    TapOn(Wnd(), "Panel/Bonuses/BufferHp");
    EXPECT_EQ(BubbleTexts(), std::vector<std::string>{"金币不足!"});
    localize::LocalizeMgr::GetInstance()->ChangeLanguage("English");
    TapOn(Wnd(), "Panel/Bonuses/BufferHp");
    // Switched back straight after the tap, so that the rest of the test runs in the default
    // language.
    localize::LocalizeMgr::GetInstance()->ChangeLanguage(localize::LocalizeMgr::kDefaultLanguage);
    EXPECT_EQ(BubbleTexts(), (std::vector<std::string>{"金币不足!", "Not enough coins!"}));
    EXPECT_TRUE(g_consumed.empty());
    EXPECT_TRUE(_root.Calls.empty());
    ASSERT_NE(_logic.FailPopUp(), nullptr);
    // About 0.57 s of 9 have passed, which leaves roughly 0.94. A refused tap that restarted the
    // countdown would show a value near 1.
    EXPECT_LT(Countdown(), 0.95f);

    // Exactly 100: the coins are reported spent and the level replays with the chosen bonus.
    SetCoins(100);
    RunSeconds(1.0f);
    TapOn(Wnd(), "Panel/Bonuses/BufferAddGrid");
    EXPECT_EQ(g_consumed, (std::vector<Consumed>{{protocol::PropId::Coins, 100, 0}}));
    // The recorder writes the bonus as its enum number, and 2 is AddLvGrid.
    EXPECT_EQ(_root.Calls, std::vector<std::string>{"DoRePlay 2"});
    EXPECT_EQ(_logic.FailPopUp(), nullptr);
    // Nothing comes back from the disposed countdown.
    RunSeconds(10.0f);
    // Ten seconds is longer than a whole countdown, so one that had survived would have added a
    // DoOverBack by now.
    EXPECT_EQ(_root.Calls, std::vector<std::string>{"DoRePlay 2"});
}

TEST_F(FailPopUpTest, EachBonusButtonRevivesWithItsBonus) {
    const std::pair<const char*, StarLvBufferType> cases[] = {{"BufferHp", StarLvBufferType::ReduceMonsterHp},
                                                              {"BufferAddGrid", StarLvBufferType::AddLvGrid},
                                                              {"BufferAddAtt", StarLvBufferType::AddLvAtt}};
    for (const auto& [button, buffer] : cases) {
        // SetCoins works from the difference to what the bag holds, so each pass starts with
        // exactly 100 whatever the last one left.
        SetCoins(100);
        _root.Calls.clear();
        OpenFail();
        TapOn(Wnd(), std::string("Panel/Bonuses/") + button);
        EXPECT_EQ(_root.Calls,
                  std::vector<std::string>{"DoRePlay " + std::to_string(static_cast<int>(buffer))})
            << button;
        RunFrames(1);
    }
    // Giving up goes to the lobby at once.
    _root.Calls.clear();
    OpenFail();
    TapOn(Wnd(), "Panel/GoLobby");
    EXPECT_EQ(_root.Calls, std::vector<std::string>{"DoOverBack"});
}

}  // namespace
}  // namespace game::testing
