// Every monster of the monster table has its figure: a prefab at "Monster/<id>" with the four named
// animations the level plays, on a sprite that draws. MT_SCREENSHOT_DIR also writes a sheet of them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "asset/asset_mgr.h"
#include "engine/anim/animation_player.h"
#include "engine/core/paths.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/compositor.h"
#include "engine/render/sprite_library.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"

namespace asset {
namespace {

// Art files are read straight from the source tree, so with MT_SOURCE_DIR unset the test has to
// run from the directory that holds content/Art.
std::string SourceDir() {
    const char* s = std::getenv("MT_SOURCE_DIR");
    return s ? s : ".";
}

// Gives an empty list when the table is missing or does not parse. The caller asserts on that,
// since a loop over no ids would pass without checking anything.
std::vector<int> MonsterIds() {
    std::vector<int> ids;
    auto data = engine::Resources::Load("Cfgs/MonsterCfg");
    if (!data) return ids;
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    auto doc = nlohmann::json::parse(data->Text(), nullptr, false);
    if (doc.is_discarded()) return ids;
    for (const auto& row : doc.value("_entryList", nlohmann::json::array()))
        ids.push_back(row.value("Id", 0));
    return ids;
}

TEST(ContentMonstersTest, EveryMonsterHasAnAnimatedFigure) {
    engine::Paths::SetContentDir("");
    engine::Resources::Rebuild();
    AssetMgr* mgr = AssetMgr::GetInstance();
    ASSERT_NE(mgr, nullptr);
    engine::SpriteLibrary lib;
    lib.SetArtDir(SourceDir() + "/content/Art");
    std::vector<int> ids = MonsterIds();
    ASSERT_FALSE(ids.empty());
    std::set<std::string> sprites;
    for (int id : ids) {
        std::string path = "Monster/" + std::to_string(id);
        SCOPED_TRACE(path);
        auto monster = mgr->LoadAsset(AssetTypeSkeleton, path, kLifeCache, false);
        // A failed load and an asset of another kind both end as null here, so one assertion
        // covers the two before the pointer is used.
        auto* skeleton = dynamic_cast<SkeletonAsset*>(monster.get());
        ASSERT_NE(skeleton, nullptr);
        ASSERT_NE(skeleton->Sa.Get(), nullptr);
        for (const char* name : {"idle", "hit", "attack", "die"})
            EXPECT_TRUE(skeleton->Sa->HasAnimation(name)) << name;
        ASSERT_NE(monster->RootPLink.Get(), nullptr);
        // The figure's renderer has to be element 0 of the prefab's link. Its sprite key is then
        // looked up in the art folder, which ties the prefab to a picture.
        auto* body = monster->RootPLink->Get<engine::SpriteRenderer>(0);
        ASSERT_NE(body, nullptr);
        EXPECT_NE(lib.Find(body->SpriteKey()), nullptr) << body->SpriteKey();
        sprites.insert(body->SpriteKey());
        mgr->Unload(monster);
    }
    // A key used twice enters the set once: twelve ids with one shared sprite give eleven keys. An
    // id listed twice in the table fails here too.
    EXPECT_EQ(sprites.size(), ids.size()) << "two monsters share a figure";
    fw::SingletonManager::Clear();
    engine::Scene::Current().Reset();
}

// The twelve figures side by side, for looking them over (written only on request).
TEST(ContentMonstersTest, SheetWrittenWithTheScreenshots) {
    const char* dir = std::getenv("MT_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    engine::SpriteLibrary lib;
    lib.SetArtDir(SourceDir() + "/content/Art");
    const int cell = 232, cols = 4, rows = 3;
    // A cell is 216 pixels of figure and a 16 pixel gap, and the extra 16 closes the far edge: 4 *
    // 232 + 16 = 944 wide, 3 * 232 + 16 = 712 high.
    engine::FrameBuffer fb(cols * cell + 16, rows * cell + 16);
    engine::Compositor c(fb);
    c.Clear(0xFF2B2350u);
    for (int i = 0; i < cols * rows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Monster/Monsters/Monster%02d", i + 1);
        engine::SpritePtr s = lib.Get(name);
        // The longer side is fitted to 216 pixels: a 432 by 300 sprite gets 0.5 and covers 216 by
        // 150.
        float scale = 216.0f / static_cast<float>(std::max(s->W, s->H));
        engine::DrawQuad q;
        q.Tex = s->Tex.get();
        q.U0 = s->X;
        q.V0 = s->Y;
        q.U1 = s->X + s->W;
        q.V1 = s->Y + s->H;
        q.ToFrame.A = q.ToFrame.D = scale;
        // Index 5 falls in column 1, row 1, so both offsets are 16 + 232 = 248.
        q.ToFrame.Tx = static_cast<float>(16 + (i % cols) * cell);
        q.ToFrame.Ty = static_cast<float>(16 + (i / cols) * cell);
        c.Draw(q);
    }
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::SavePng(fb.Color(), std::string(dir) + "/monsters.png"));
}

}  // namespace
}  // namespace asset
