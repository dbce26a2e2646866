// The monster's damage and skill turns, the props' board operations and the tap scripts that
// replay a level.

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_env.h"
#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

// A board of plain pairs that never runs dry: each turn crushes the bottom-left pair.
std::vector<std::string> Pairs() {
    return {"1212121212", "1212121212", "3434343434", "3434343434", "5151515151", "5151515151"};
}

TEST_F(BoardTest, SkillTurnsFollowTheCooldown) {
    auto lv = MakeLv(Pairs(), "", 100000);
    lv->MonsterInfo.CfgSkillRequireHp = 10000;  // the skill may be used at full hit points
    lv->MonsterInfo.CfgSkillColdTime = 2;
    lv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 2, 101}};
    Play(lv);
    std::vector<int> cooldowns;
    for (int turn = 0; turn < 4; ++turn) {
        const auto place = StarTapScript::BestPlace(Game());
        ASSERT_TRUE(place.has_value());
        TapAndSettle(place->first, place->second);
        cooldowns.push_back(Lv().MonsterInfo.CurSkillColdTime);
    }
    // Used on the first crushing turn, then on every third.
    EXPECT_EQ(std::vector<int>({2, 1, 0, 2}), cooldowns);
}

TEST_F(BoardTest, SkillWithMoreTargetsThanPlainCellsHitsThemAllAndKeepsTheLowerCount) {
    // After the crush two plain 1s are left; the 2-hit-point reds are not targets.
    auto lv = MakeLv({"1.1", "rr.", "33."}, "", 1000);
    lv->MonsterInfo.CfgSkillRequireHp = 10000;
    lv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 5, 1301}};
    Play(lv);
    TapAndSettle(0, 0);
    EXPECT_EQ(2, Lv().MonsterInfo.CfgSkillArray[0].TargetCnt);
    EXPECT_TRUE(Lv().GetMonsterTargetGridIdx().empty());
    EXPECT_EQ(1301, Lv().GetGrid(1, 0)->CurBindCfgInfo.CfgId);
    EXPECT_EQ("Star/Grid/Grid1301", Desk().EntityAt(1, 0)->AssetPath());
}

TEST_F(BoardTest, AboveItsThresholdTheMonsterNeitherUsesASkillNorCoolsDown) {
    auto lv = MakeLv(Pairs(), "", 1000000);
    lv->MonsterInfo.CfgSkillRequireHp = 5000;
    lv->MonsterInfo.CfgSkillColdTime = 2;
    lv->MonsterInfo.CurSkillColdTime = 1;
    lv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 3, 1301}};
    Play(lv);
    TapAndSettle(0, 0);
    EXPECT_EQ(1, Lv().MonsterInfo.CurSkillColdTime);
    // A lone cell crushes nothing: no damage and no turn either.
    Play(MakeLv({"12"}, "", 1000));
    TapAndSettle(0, 0);
    EXPECT_EQ(1000, Lv().MonsterInfo.CurHp);
}

TEST_F(BoardTest, AKillShowsZeroStopsSkillsAndTheLevelGoesOn) {
    auto lv = MakeLv(Pairs(), "", 1);
    lv->MonsterInfo.CfgSkillRequireHp = 10000;
    lv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 3, 1301}};
    Play(lv);
    TapAndSettle(0, 0);
    EXPECT_TRUE(Game().Monster()->IsDied);
    EXPECT_EQ(0, Lv().MonsterInfo.CurHp);
    EXPECT_EQ(0, Lv().MonsterInfo.CurSkillColdTime) << "a skill turn followed the kill";
    EXPECT_EQ(0, Game().DeskLockCount());
    TapAndSettle(0, 0);
    EXPECT_EQ(2, StarData::GetInstance()->StatCrushOpedCnt);
    RunSeconds(1.5f);
    EXPECT_FLOAT_EQ(0.0f, Game().Monster()->SliderValue());
}

// A kill whose turn settles at once (nothing falls or refills and no skill is used): the
// monster's hit is still on its way when the board finds no move left.
TEST_F(BoardTest, AKillingCrushThatSettlesAtOnceIsReadAsAWin) {
    auto lv = MakeLv({"11", "23"}, "", 1);
    // Its skill is due, but a monster the turn has killed takes no skill turn.
    lv->MonsterInfo.CfgSkillRequireHp = 10000;
    lv->MonsterInfo.CfgSkillColdTime = 2;
    lv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 1, 1301}};
    Play(lv);
    bool diedAtLock = false;
    int hpAtLock = -1;
    Game().OnInnerEvent = [&](const std::string& key) {
        if (key != StarDesk::S_DeskLockKey) return;
        diedAtLock = Game().Monster()->IsDied;
        hpAtLock = Lv().MonsterInfo.CurHp;
    };
    TapAndSettle(1, 0);
    Game().OnInnerEvent = nullptr;
    EXPECT_EQ(1, Game().DeskLockCount());
    EXPECT_TRUE(diedAtLock);
    EXPECT_EQ(0, hpAtLock);
    EXPECT_EQ(0, Lv().MonsterInfo.CurSkillColdTime) << "a skill turn followed the kill";
    EXPECT_EQ(102, Lv().GetGrid(0, 0)->CurBindCfgInfo.CfgId);
}

// A second crush as soon as the board takes taps after a killing one: one damage number, one
// death.
TEST_F(BoardTest, ACrushRightAfterAKillLeavesTheDeadMonsterAlone) {
    Play(MakeLv({"11.33", "24242"}, "", 1));
    engine::Transform* hud = Game().Env()->HudEffectTf;
    ASSERT_NE(nullptr, hud);
    int numbers = 0;
    auto countNumbers = [&] {
        int n = 0;
        for (int i = 0; i < hud->ChildCount(); ++i)
            if (hud->GetChild(i)->GetGameObject()->Name() == "MonsterMissHp") ++n;
        numbers = std::max(numbers, n);
    };
    Tap(1, 0);
    while (!Desk().CanTap) {
        RunFrames(1);
        countNumbers();
    }
    Tap(1, 3);
    for (int f = 0; f < 120; ++f) {
        RunFrames(1);
        countNumbers();
    }
    EXPECT_EQ(2, StarData::GetInstance()->StatCrushOpedCnt);
    EXPECT_TRUE(Game().Monster()->IsDied);
    EXPECT_EQ(1, numbers);
    EXPECT_EQ(1, Game().Ef()->LiveCount("Effect/Ef_MonsterDie_2"));
}

TEST_F(BoardTest, HammerRemovesOneCellWithoutATurnAndOnABombSetsItOff) {
    auto lv = MakeLv({"1", "1", "2", "y", "3"}, "5", 1000);
    lv->MonsterInfo.CfgSkillRequireHp = 10000;
    lv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 1, 1301}};
    Play(lv);
    // A cell with hit points left goes at once; the cells above fall and the bench refills.
    Desk().StartRoutine(Desk().DoHammer(1, 0));
    EXPECT_FALSE(Desk().CanTap);
    Desk().OnTapDesk({0, 0});  // ignored while the hammer acts
    RunUntilTappable();
    // Refill takes the lowest empty places first: here the one beside the column.
    EXPECT_EQ(
        std::vector<std::string>({"..........", "1.........", "1.........", "2.........", "35........"}),
        Picture(5));
    EXPECT_EQ(1000, Lv().MonsterInfo.CurHp);
    EXPECT_EQ(0, Lv().MonsterInfo.CurSkillColdTime);
    EXPECT_EQ(0, StarData::GetInstance()->StatCrushOpedCnt);
    // On a cross bomb: its blast crushes as a tap would, and the monster takes its turn.
    auto bombLv = MakeLv({"1234", "X234"}, "", 100000);
    bombLv->MonsterInfo.CfgSkillRequireHp = 10000;
    bombLv->MonsterInfo.CfgSkillColdTime = 3;
    bombLv->MonsterInfo.CfgSkillArray = {MonsterSkill{1, 1, 1301}};
    Play(bombLv);
    Desk().StartRoutine(Desk().DoHammer(0, 0));
    RunUntilTappable();
    EXPECT_EQ(1, StarData::GetInstance()->StatCrushOpedCnt);
    EXPECT_LT(Lv().MonsterInfo.CurHp, 100000);
    EXPECT_EQ(3, Lv().MonsterInfo.CurSkillColdTime);
    EXPECT_FALSE(StarData::GetInstance()->StatBombGenRecord.BombGenDic.has_value())
        << "a bomb crush made a bomb";
}

TEST_F(BoardTest, SwitchShufflesAndSettlesWithEveryEntityShowingItsOwnCell) {
    Play(MakeLv({"1234512345", "2345123451", "3451234512", "4512345123", "5123451234", "1234512345"}));
    Desk().StartRoutine(Desk().DoSwitch());
    RunUntilTappable();
    int cells = 0;
    for (int c = 0; c < 10; ++c) {
        bool gap = false;
        for (int r = 0; r < 10; ++r) {
            const GridInfo* g = Lv().GetGrid(r, c);
            if (g == nullptr) {
                gap = true;
                EXPECT_EQ(nullptr, Desk().EntityAt(r, c));
                continue;
            }
            ++cells;
            EXPECT_FALSE(gap) << "a cell above a gap in column " << c;
            ASSERT_NE(nullptr, Desk().EntityAt(r, c));
            EXPECT_EQ(g->GId, Desk().EntityAt(r, c)->GId);
            // Higher rows draw over lower ones, also for cells the settling did not move.
            EXPECT_EQ(r, Desk().EntityAt(r, c)->SortingOrder()) << r << "," << c;
        }
        if (c > 0 && Lv().GetGrid(0, c) != nullptr) {
            EXPECT_NE(nullptr, Lv().GetGrid(0, c - 1)) << "empty column left";
        }
    }
    EXPECT_EQ(60, cells);
}

TEST_F(BoardTest, DiscolorTurnsACellIntoTheChosenFormEvenABomb) {
    Play(MakeLv({"1234"}));
    Desk().DoDiscolor(0, 0, 1001);
    EXPECT_FALSE(Desk().CanTap);
    RunUntilTappable();
    EXPECT_EQ(1001, Lv().GetGrid(0, 0)->CurBindCfgInfo.CfgId);
    EXPECT_EQ("Star/Grid/Grid1001", Desk().EntityAt(0, 0)->AssetPath());
    TapAndSettle(0, 0);
    EXPECT_EQ(1u, Desk().WillBombPoints().size());
}

TEST(StarTapScriptTest, BadLinesAreRefusedWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"# ok\n10 1 2\n20 10 0\n", "line 3: place 10 0 is off the board"},
        {"10 1 2\n\n5 auto\n", "line 3: frames must not go back"},
        {"x 1 2\n", "line 1: bad frame number"},
        {"10 1\n", "line 1: expected"},
        {"10 auto 3\n", "line 1: expected"},
        {"10 -1 3\n", "line 1: place -1 3 is off the board"},
    };
    for (const auto& [text, error] : cases) {
        std::vector<StarTapScript::Tap> taps;
        std::string why;
        EXPECT_FALSE(StarTapScript::Parse(text, 10, 10, taps, why)) << text;
        EXPECT_EQ(0u, why.find(error)) << why;
        EXPECT_TRUE(taps.empty());
    }
    std::vector<StarTapScript::Tap> taps;
    std::string why;
    ASSERT_TRUE(StarTapScript::Parse("10 0 9  # corner\n10 auto\n", 10, 10, taps, why));
    ASSERT_EQ(2u, taps.size());
    EXPECT_EQ(9, taps[0].Col);
    EXPECT_TRUE(taps[1].Auto);
}

// A whole table level from a tap script, twice with one seed: the same board, score and
// statistics.
TEST(StarTapScriptTest, SeededScriptReplaysTheSameLevel) {
    auto play = [] {
        engine::App app(HeadlessOptions(99), std::make_unique<engine::HeadlessBackend>());
        TestBoot* entry = nullptr;
        EXPECT_TRUE(app.Begin([&](engine::GameObject& go) -> engine::Component* {
            entry = go.AddComponent<TestBoot>();
            return entry;
        }));
        app.Frame();
        StarTapScript script;
        std::vector<StarTapScript::Tap> taps;
        std::string why;
        StarTapScript::Parse("0 auto\n0 auto\n0 auto\n0 auto\n0 auto\n0 auto\n", 10, 10, taps, why);
        script.SetTaps(taps);
        for (int f = 0; f < 3000 && !(script.Finished(app.FramesRun()) && entry->Game()->Desk()->CanTap);
             ++f) {
            script.Step(*entry->Game(), app.FramesRun());
            app.Frame();
        }
        std::string dump = entry->DumpStarData();
        app.End();
        return dump;
    };
    const std::string first = play();
    EXPECT_NE(std::string::npos, first.find("\"StatCrushOpedCnt\":6"));
    EXPECT_EQ(first, play());
}

}  // namespace
}  // namespace game::testing
