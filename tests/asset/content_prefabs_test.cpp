/*
 * Loads packaged prefabs through the real resource index and checks what comes out. One test walks
 * the index, parses and instantiates each prefab file and gathers the faults of both steps; the
 * other goes through AssetMgr and looks at the parts a window and a monster expose. Both rebuild
 * the index first, and both end by clearing the singletons and the current scene, which are shared
 * by the whole process.
 */
#include <gtest/gtest.h>

#include "asset/asset_mgr.h"
#include "audio/audio_worker.h"
#include "engine/anim/animation_player.h"
#include "engine/core/paths.h"
#include "engine/prefab/prefab.h"
#include "engine/prefab/prefab_link.h"
#include "engine/prefab/ui_view_link.h"
#include "engine/render/image.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"
#include "ui/adapt/adapt_components.h"
#include "ui/ui_components.h"

namespace asset {
namespace {

// Every packaged prefab loads without a single fault, with every component kind registered.
TEST(ContentPrefabsTest, EveryPrefabLoadsCleanly) {
    engine::Paths::SetContentDir("");
    engine::Resources::Rebuild();
    ASSERT_NE(AssetMgr::GetInstance(), nullptr);  // registers the drawing and animation kinds
    ui::RegisterAdaptComponents();
    ui::RegisterUIComponents();
    audio::RegisterAudioComponents();
    int seen = 0;
    for (const std::string& path : engine::Resources::List()) {
        std::string file = engine::Resources::ResolveFile(path);
        // The length is tested first because size() - 7 would wrap around for a shorter name, and
        // compare throws on a start position past the end.
        if (file.size() < 7 || file.compare(file.size() - 7, 7, ".prefab") != 0) continue;
        SCOPED_TRACE(path);
        auto data = engine::Resources::Load(path);
        ASSERT_NE(data, nullptr);
        std::vector<std::string> faults;
        auto prefab = engine::prefab::Prefab::Parse(data->Text(), path, &faults);
        ASSERT_NE(prefab, nullptr);
        engine::GameObject* go = prefab->Instantiate(nullptr, false, &faults);
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(faults.empty()) << faults.front();
        engine::Object::DestroyImmediate(go);
        ++seen;
    }
    // Guards against an index that lists no prefabs, where the loop would pass without testing
    // one.
    EXPECT_GE(seen, 2);
    fw::SingletonManager::Clear();
    engine::Scene::Current().Reset();
}

// The counts and indices below mirror the two reference prefabs, so adding or reordering their
// link entries or children has to be matched here.
TEST(ContentPrefabsTest, ReferenceWindowAndMonsterExposeTheirParts) {
    engine::Paths::SetContentDir("");
    engine::Resources::Rebuild();
    AssetMgr* mgr = AssetMgr::GetInstance();
    ASSERT_NE(mgr, nullptr);
    auto wnd = mgr->LoadInstantiateAsset("Reference/UIReferenceWnd", kLifeCache);
    ASSERT_NE(wnd, nullptr);
    auto* link = wnd->Go()->GetComponent<engine::UIViewLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetCacheCnt(), 21);
    EXPECT_NE(link->Get<engine::Image>(0), nullptr);
    EXPECT_EQ(link->GetCacheGameObject(2)->ChildCount(), 18);

    auto monster = mgr->LoadAsset(AssetTypeSkeleton, "Reference/RefMonster", kLifeCache, false);
    auto* skeleton = dynamic_cast<SkeletonAsset*>(monster.get());
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->Sa.Get(), nullptr);  // a scene figure
    for (const char* name : {"idle", "hit", "attack", "die"})
        EXPECT_TRUE(skeleton->Sa->HasAnimation(name)) << name;
    ASSERT_NE(monster->RootPLink.Get(), nullptr);
    EXPECT_EQ(monster->RootPLink->Elements[1].Name, "anim");
    mgr->Unload(wnd);
    mgr->Unload(monster);
    fw::SingletonManager::Clear();
    engine::Scene::Current().Reset();
}

}  // namespace
}  // namespace asset
