// The level's effects are kept by the asset service when they end and come back for the next
// effect of their path: the same instance, its animation played again from the start, and
// nothing of the previous effect's move left on it.

#include <gtest/gtest.h>

#include "asset/asset_holder.h"
#include "asset/asset_mgr.h"
#include "engine/anim/animation_player.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "game/star/board/star_ef.h"
#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

constexpr const char* kCrush = "Effect/Ef_Crush_1";

TEST_F(BoardTest, AnEndedEffectIsReusedFromItsStart) {
    StarEf& ef = *Game().Ef();
    const int keptBefore = asset::AssetMgr::GetInstance()->GetHolder()->GetCacheCount(kCrush);
    StarEfItem* first = ef.PlayGridEf(kCrush, 0.8f, {1, 2, 0}, 0);
    engine::GameObject* go = first->Go();
    ASSERT_NE(nullptr, go);
    engine::Transform* ring = go->FindChild("Ring")->GetTransform();
    const float startScale = ring->LocalScale().x;
    // A move on it, as the energy and the monster's orbs have, outlives the effect's life.
    engine::Tweens::Move(go, engine::Vector3{9, 9, 0}, 5.0f);
    RunSeconds(1.0f);
    EXPECT_NE(startScale, ring->LocalScale().x) << "the animation did not play";
    EXPECT_EQ(keptBefore + 1, asset::AssetMgr::GetInstance()->GetHolder()->GetCacheCount(kCrush));

    StarEfItem* second = ef.PlayGridEf(kCrush, 0.8f, {-3, 4, 0}, 0);
    ASSERT_EQ(go, second->Go()) << "a new instance was built";
    auto* player = go->GetComponent<engine::AnimationPlayer>();
    ASSERT_NE(nullptr, player->State().GetCurrent(0));
    EXPECT_EQ(0.0f, player->State().GetCurrent(0)->Time);
    EXPECT_FLOAT_EQ(startScale, ring->LocalScale().x);
    RunFrames(3);
    const engine::Vector3 at = go->GetTransform()->Position();
    EXPECT_FLOAT_EQ(-3.0f, at.x);
    EXPECT_FLOAT_EQ(4.0f, at.y);
    // Two at once are two instances.
    StarEfItem* third = ef.PlayGridEf(kCrush, 0.8f, {0, 0, 0}, 0);
    EXPECT_NE(go, third->Go());
}

// A praise while another still shows takes its place: their words never read through each other.
TEST_F(BoardTest, APraiseEndsThePraiseStillShowing) {
    StarEf& ef = *Game().Ef();
    ef.PlayComboEffect("Prefab/Combo/Good", 2.0f, 0);
    RunSeconds(0.3f);
    ASSERT_EQ(1, ef.LiveCount("Prefab/Combo/Good"));
    ef.PlayComboEffect("Prefab/Combo/Great", 2.0f, 0);
    RunFrames(1);
    EXPECT_EQ(0, ef.LiveCount("Prefab/Combo/Good"));
    EXPECT_EQ(1, ef.LiveCount("Prefab/Combo/Great"));
    // Other effects are left alone.
    ef.PlayGridEf(kCrush, 0.8f, {0, 0, 0}, 0);
    ef.PlayComboEffect("Prefab/Combo/Perfect", 2.0f, 0);
    EXPECT_EQ(1, ef.LiveCount(kCrush));
}

// One that cannot be made is logged and over at once, or at its start when it waits for one.
TEST_F(BoardTest, AnEffectThatCannotBeMadeEndsAtOnce) {
    StarEf& ef = *Game().Ef();
    ErrorLines errors;
    StarEfItem* now = ef.PlayGridEf("Effect/Ef_Nowhere", 0.8f, {0, 0, 0}, 0);
    EXPECT_TRUE(now->IsEnded());
    EXPECT_TRUE(errors.Has("Effect Load Error! Path: Effect/Ef_Nowhere"));
    StarEfItem* later = ef.PlayMonsterEf("Effect/Ef_Elsewhere", 2.0f, {0, 0, 0}, 0.5f);
    EXPECT_FALSE(later->IsEnded());
    RunSeconds(0.55f);
    EXPECT_TRUE(errors.Has("Effect Load Error! Path: Effect/Ef_Elsewhere"));
    EXPECT_EQ(0, ef.LiveCount("Effect/Ef_Elsewhere"));
}

}  // namespace
}  // namespace game::testing
