/*
 * Tests clip playback on a small prefab monster: its JSON is instantiated into the scene, clips
 * are set or queued on numbered tracks, and fixed steps of 0.05 s move the player on. The checks
 * then read what reached the body: its transform, and a colour kept by a test component. The clock
 * and the colour hook are global, so the fixture sets them before the prefab is built and clears
 * them, along with the scene, after each test. Some tests build prefabs of their own to check
 * fault reports, clip sharing and serialisation.
 */
#include "engine/anim/animation_player.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/prefab/component_registry.h"
#include "engine/prefab/prefab.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// A monster: "idle" breathes the body's scale, "hit" pushes it back and flashes, "die" fades it.
const char* kMonster = R"({
  "name": "Monster",
  "components": [{"type": "AnimationPlayer", "Default": "idle", "Clips": [
    {"name": "idle", "duration": 1.0, "tracks": [
      {"object": "Body", "property": "scale", "keys": [{"t": 0, "v": 1}, {"t": 0.5, "v": [1.1, 0.9, 1]}, {"t": 1, "v": 1}]}]},
    {"name": "hit", "duration": 0.4, "tracks": [
      {"object": "Body", "property": "position", "keys": [{"t": 0, "v": [0, 0]}, {"t": 0.4, "v": [-2, 0]}]},
      {"object": "Body", "property": "color", "keys": [{"t": 0, "v": [1, 0, 0, 1]}, {"t": 0.4, "v": [1, 1, 1, 1]}]}]},
    {"name": "die", "tracks": [
      {"object": "Body", "property": "alpha", "keys": [{"t": 0, "v": 1}, {"t": 0.8, "v": 0, "ease": "InOutSine"}]}]}
  ]}],
  "children": [{"name": "Body", "transform": {"position": [0, 1, 0]}}]
})";

// What a colour track tints in these tests.
struct Tint : Component {
    // White is the rest colour; the tests expect it back once a clip that changed it gives way.
    Color Value = Color::White();
};

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::SetClock(&clock);  // not stepped: the scene's own Update adds no time
        // The JSON names the component only by its type, so the registry must know it before the
        // prefab is built.
        prefab::RegisterAnimPrefabComponents(prefab::ComponentRegistry::Instance());
        // Gives colour and alpha tracks something to write to; an object without a Tint yields an
        // empty slot. Body gets its Tint only after Instantiate below, which is in time because no
        // clip has started by then.
        AnimationPlayer::SetColorAccess([](GameObject& go) {
            AnimationPlayer::ColorSlot slot;
            if (auto* t = go.GetComponent<Tint>()) {
                slot.Target = t;
                // The unchecked casts here and below rely on being handed Target, which is the
                // Tint just found.
                slot.Get = [](const Component& c) { return static_cast<const Tint&>(c).Value; };
                slot.Set = [](Component& c, const Color& v) { static_cast<Tint&>(c).Value = v; };
            }
            return slot;
        });
        std::vector<std::string> faults;
        root = prefab::Prefab::Parse(kMonster, "Monster/1")->Instantiate(nullptr, true, &faults);
        // front() is evaluated only when the check fails, so it is not called on an empty list. A
        // failure here also keeps the test body from running.
        ASSERT_TRUE(faults.empty()) << faults.front();
        player = root->GetComponent<AnimationPlayer>();
        body = root->FindChild("Body")->GetTransform();
        tint = root->FindChild("Body")->AddComponent<Tint>();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        AnimationPlayer::SetColorAccess({});
        // The fixture holds plain pointers into the scene and deletes nothing itself; the reset
        // keeps one test's objects out of the next.
        Scene::Current().Reset();
        // The clock is a member of the fixture, so the global pointer must drop it before the
        // fixture is destroyed.
        Time::SetClock(nullptr);
    }
    // Steps the player directly, without a scene tick. Adding 0.5 rounds to the nearest whole
    // step, so a quotient just under 5 for 0.25 s still gives 5 steps.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i) player->Step(0.05f);
    }
    VirtualClock clock;
    GameObject* root = nullptr;
    AnimationPlayer* player = nullptr;
    Transform* body = nullptr;
    Tint* tint = nullptr;
};

TEST_F(AnimationTest, DefaultLoopsFromTheStart) {
    Scene::Current().Tick();  // Start picks the default
    ASSERT_NE(player->State().GetCurrent(0), nullptr);
    EXPECT_EQ(player->State().GetCurrent(0)->Name, "idle");
    Run(0.25f);
    // Halfway to the key at 0.5 s: 1 + 0.1 * 0.25 / 0.5 = 1.05.
    EXPECT_NEAR(body->LocalScale().x, 1.05f, 1e-4f);
    Run(1.0f);  // looped round to the same place
    EXPECT_NEAR(body->LocalScale().x, 1.05f, 1e-4f);
    EXPECT_EQ(body->LocalPosition(), Vector3(0, 1, 0));  // idle does not touch the position
}

TEST_F(AnimationTest, HitThenIdleQueuedWithADelay) {
    int hitCompletes = 0;
    TrackEntry* hit = player->SetAnimation(0, "hit", false);
    ASSERT_NE(hit, nullptr);
    hit->Complete = [&](TrackEntry&) { ++hitCompletes; };
    player->AddAnimation(0, "idle", true, 0.3f);  // cuts the hit short, 0.3 s after it started
    EXPECT_EQ(tint->Value, (Color{1, 0, 0, 1}));  // the first frame shows at once
    Run(0.2f);
    EXPECT_EQ(player->State().GetCurrent(0)->Name, "hit");
    // Half of the 0.4 s clip has played, so x is half of -2.
    EXPECT_NEAR(body->LocalPosition().x, -1.0f, 1e-4f);
    Run(0.2f);
    TrackEntry* cur = player->State().GetCurrent(0);
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(cur->Name, "idle");
    // 0.4 s have run and idle took over at 0.3 s, which leaves it 0.1 s in.
    EXPECT_NEAR(cur->Time, 0.1f, 1e-4f);
    EXPECT_EQ(hitCompletes, 0);  // it never reached its end
    // The hit's position and colour went back to the rest pose when idle took over.
    EXPECT_EQ(body->LocalPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(tint->Value, Color::White());
}

TEST_F(AnimationTest, QueuedAfterTheEndAndHeldLastFrame) {
    std::vector<std::string> order;
    player->SetAnimation(0, "hit", false)->Complete = [&](TrackEntry& e) { order.push_back(e.Name); };
    // With a delay of 0 the entry waits for the end of the one before: hit ends at 0.4 s, so after
    // 0.5 s "die" stands at 0.1 s.
    player->AddAnimation(0, "die", false, 0.0f)->Complete = [&](TrackEntry& e) { order.push_back(e.Name); };
    EXPECT_EQ(player->State().QueuedCount(0), 1);
    Run(0.5f);
    EXPECT_EQ(player->State().GetCurrent(0)->Name, "die");
    EXPECT_NEAR(player->State().GetCurrent(0)->Time, 0.1f, 1e-4f);
    // Takes "die" to 2.1 s, well past its last key at 0.8 s.
    Run(2.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"hit", "die"}));
    EXPECT_EQ(tint->Value.a, 0.0f);  // a finished one-shot holds its last frame
    EXPECT_TRUE(player->State().GetCurrent(0)->IsComplete());
}

TEST_F(AnimationTest, UnknownNamesAndEmptyTracks) {
    EXPECT_EQ(player->SetAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(player->State().GetCurrent(0), nullptr);
    // A queued entry on an empty track waits for its delay.
    player->AddAnimation(1, "hit", false, 0.3f);
    Run(0.2f);
    EXPECT_EQ(player->State().GetCurrent(1), nullptr);
    // 0.4 s in total, 0.1 s more than the delay; the surplus goes into the new entry's time.
    Run(0.2f);
    ASSERT_NE(player->State().GetCurrent(1), nullptr);
    EXPECT_NEAR(player->State().GetCurrent(1)->Time, 0.1f, 1e-4f);
}

TEST_F(AnimationTest, ClipFaultsAreReportedAndTheRestLoads) {
    const char* bad = R"({"name": "M", "components": [{"type": "AnimationPlayer", "Clips": [
        {"name": "a", "tracks": [{"object": "", "property": "wobble", "keys": []},
                                 {"object": "", "property": "scale", "keys": [{"t": 0, "v": "big"}, {"t": 1, "v": 2}]}]},
        {"duration": 1}]}]})";
    std::vector<std::string> faults;
    GameObject* go = prefab::Prefab::Parse(bad, "Bad/Anim")->Instantiate(nullptr, true, &faults);
    // One fault each for the unknown property, the value "big" and the clip without a name.
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_NE(faults[0].find("Bad/Anim: M.AnimationPlayer.Clips: clip \"a\".tracks[0]: unknown \"property\""),
              std::string::npos)
        << faults[0];
    auto* p = go->GetComponent<AnimationPlayer>();
    ASSERT_EQ(p->Clips->size(), 1u);
    EXPECT_EQ((*p->Clips)[0].Tracks.size(), 1u);
    // The clip gives no duration; its remaining good key sits at 1 s.
    EXPECT_EQ((*p->Clips)[0].Duration, 1.0f);
}

TEST_F(AnimationTest, InstancesShareTheirPrefabsClipsAndPlayOnTheirOwn) {
    auto monster = prefab::Prefab::Parse(kMonster, "Monster/1");
    GameObject* a = monster->Instantiate();
    GameObject* b = monster->Instantiate();
    auto* pa = a->GetComponent<AnimationPlayer>();
    auto* pb = b->GetComponent<AnimationPlayer>();
    ASSERT_NE(pa->Clips, nullptr);
    EXPECT_EQ(pa->Clips, pb->Clips);  // read once, not copied per instance
    pa->SetAnimation(0, "hit", false);
    pb->SetAnimation(0, "idle", true);
    pa->Step(0.2f);
    EXPECT_NEAR(a->FindChild("Body")->GetTransform()->LocalPosition().x, -1.0f, 1e-4f);
    EXPECT_NEAR(b->FindChild("Body")->GetTransform()->LocalPosition().x, 0.0f, 1e-4f);
    // Only the first player was stepped, so the second has not moved on.
    EXPECT_EQ(pb->State().GetCurrent(0)->Time, 0.0f);
    // The same text parsed again (a reload) reads its clips again.
    GameObject* c = prefab::Prefab::Parse(kMonster, "Monster/1")->Instantiate();
    // Compares the pointers, not the contents, which are the same here.
    EXPECT_NE(c->GetComponent<AnimationPlayer>()->Clips, pa->Clips);
}

TEST_F(AnimationTest, EveryInstanceHearsItsClipsFaults) {
    auto bad = prefab::Prefab::Parse(R"({"name": "M", "components": [{"type": "AnimationPlayer", "Clips": [
        {"name": "a", "tracks": [{"object": "", "property": "wobble", "keys": []}]}]}]})",
                                     "Bad/Anim");
    // Two rounds, because instances share clips that are read once: the second must hear the fault
    // as well.
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> faults;
        bad->Instantiate(nullptr, true, &faults);
        EXPECT_EQ(faults.size(), 1u) << "instance " << i;
    }
}

TEST_F(AnimationTest, RestartPlaysTheDefaultFromItsStart) {
    player->SetAnimation(0, "die", false);
    Run(1.0f);
    player->Restart();
    EXPECT_EQ(player->State().GetCurrent(0)->Clip->Name, "idle");
    EXPECT_EQ(player->State().GetCurrent(0)->Time, 0.0f);
    // Idle has no colour or alpha track, so only a return to the rest pose can bring the alpha
    // back.
    EXPECT_FLOAT_EQ(tint->Value.a, 1.0f);  // what "die" faded is back
}

TEST_F(AnimationTest, ClipsSurviveAPrefabRoundTrip) {
    auto doc = prefab::Prefab::Serialize(root);
    auto again = prefab::Prefab::FromJson(doc, "copy")->Instantiate();
    // Compared with the first serialised document rather than the source text, so it checks that
    // nothing is lost or changed between the two passes.
    EXPECT_EQ(prefab::Prefab::Serialize(again), doc);
    EXPECT_TRUE(again->GetComponent<AnimationPlayer>()->HasAnimation("die"));
}

}  // namespace
}  // namespace engine
