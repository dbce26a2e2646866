#include "game/states/switch/switch_mgr.h"

#include <gtest/gtest.h>

#include "engine/anim/animation_player.h"
#include "engine/anim/animation_state.h"
#include "game/states/star_state_arg.h"
#include "game/states/switch/ui_switch_pop_up.h"
#include "tests/game/star/flow/state_fixture.h"
#include "ui/wnd/ui_wnd.h"

namespace game::testing {
namespace {

class SwitchMgrTest : public StateTest {
protected:
    void SetUp() override {
        Boot([this](fw::StateMgr& states) {
            auto star = std::make_unique<RecordingState>(GConst::StateKey::Star);
            _star = star.get();
            states.RegisteState(std::move(star));
            states.ChangeState(GConst::StateKey::Login);
        });
    }
    SwitchMgr& Switch() { return *SwitchMgr::GetInstance(); }
    std::string ClosingAni() {
        UISwitchPopUp* popUp = Switch().PopUp();
        if (popUp == nullptr || popUp->Ani() == nullptr) return "";
        engine::TrackEntry* e = popUp->Ani()->State().GetCurrent(0);
        return e ? e->Name : "";
    }
    RecordingState* _star = nullptr;
};

// The curtain closes for 1433 ms, the state changes behind it as it opens ("dakai") and the
// window goes 400 ms later.
TEST_F(SwitchMgrTest, TheStateChangesWhenTheCurtainIsShutAndTheWindowGoesOnceItIsOpen) {
    SwitchMgrArg arg;
    arg.TargetStateKey = GConst::StateKey::Lobby;
    ASSERT_TRUE(Switch().OpenPopUp(arg));
    RunFrames(1);
    ASSERT_NE(nullptr, Switch().PopUp());
    EXPECT_EQ("guanbi", ClosingAni());  // the asset's own first animation

    RunMs(SwitchMgr::S_CloseMs - 50);
    EXPECT_EQ(GConst::StateKey::Login, States().CurrentState());
    RunMs(100);
    EXPECT_EQ(GConst::StateKey::Lobby, States().CurrentState());
    ASSERT_EQ(1u, _lobby->Entries.size());
    EXPECT_FALSE(_lobby->Entries[0].has_value());
    EXPECT_EQ("dakai", ClosingAni());
    ASSERT_NE(nullptr, Switch().PopUp());

    RunMs(SwitchMgr::S_OpenMs);
    EXPECT_EQ(nullptr, Switch().PopUp());
    EXPECT_FALSE(Switch().IsSwitching());
}

// Towards the level state the level goes with the change; a second request while the curtain
// runs changes nothing, and once it is done the curtain can be used again.
TEST_F(SwitchMgrTest, TheLevelGoesWithTheChangeAndASecondRequestMeanwhileIsIgnored) {
    SwitchMgrArg toStar;
    toStar.TargetStateKey = GConst::StateKey::Star;
    toStar.StarStateArg.LevelId = 10007;
    toStar.StarStateArg.Mode = StarGameMode::Normal;
    ASSERT_TRUE(Switch().OpenPopUp(toStar));
    SwitchMgrArg toLobby;
    toLobby.TargetStateKey = GConst::StateKey::Lobby;
    EXPECT_FALSE(Switch().OpenPopUp(toLobby));

    RunMs(SwitchMgr::S_CloseMs + SwitchMgr::S_OpenMs + 50);
    EXPECT_EQ(GConst::StateKey::Star, States().CurrentState());
    ASSERT_EQ(1u, _star->Entries.size());
    const auto* got = std::any_cast<StarStateArg>(&_star->Entries[0]);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(10007, got->LevelId);
    EXPECT_TRUE(_lobby->Entries.empty());

    EXPECT_TRUE(Switch().OpenPopUp(toLobby));
    RunMs(SwitchMgr::S_CloseMs + 50);
    EXPECT_EQ(GConst::StateKey::Lobby, States().CurrentState());
    // While it opens over the lobby, the way into a level is already taken again.
    ASSERT_TRUE(Switch().IsSwitching());
    EXPECT_TRUE(Switch().OpenPopUp(toStar));
    RunMs(SwitchMgr::S_CloseMs + SwitchMgr::S_OpenMs + 50);
    EXPECT_EQ(GConst::StateKey::Star, States().CurrentState());
    EXPECT_EQ(2u, _star->Entries.size());
    EXPECT_EQ(nullptr, Switch().PopUp());
}

}  // namespace
}  // namespace game::testing
