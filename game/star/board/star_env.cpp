/*
 * Loads the level's environment and hands out pointers to its parts. Init makes the asset, puts
 * its root at the world origin and looks up each part by its path; UnInit releases the asset and
 * clears the pointers. A part that is not found leaves its field null while Init still succeeds,
 * so users test each field.
 */
#include "game/star/board/star_env.h"

#include "asset/base_asset.h"
#include "engine/input/event_system.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/star/board/star_asset.h"
#include "game/star/board/star_tap_input.h"

namespace game {

namespace {

// Where the parts of the environment stand under its root.
constexpr const char* kCameraPath = "LevelCamera";
constexpr const char* kBgPath = "Background";
constexpr const char* kDeskPath = "DeskPos";
constexpr const char* kMonsterPath = "MonsterPos";
constexpr const char* kTapInputPath = "TapInput";
constexpr const char* kSceneEfPath = "EfRoot";
constexpr const char* kHudPath = "Hud";
// The scene's effect root has the same last name; the path through Hud tells the two apart.
constexpr const char* kHudEfPath = "Hud/EfRoot";
constexpr const char* kMonsterPanelPath = "Hud/MonsterPanel";

}  // namespace

StarEnv::~StarEnv() { UnInit(); }

bool StarEnv::Init() {
    // A repeated call keeps the loaded instance and the pointers already handed out.
    if (_asset) return true;
    _asset = StarAsset::Make(S_EnvPath, "Load Star Env Failed");
    if (!_asset || _asset->Go() == nullptr) {
        // Init takes a set _asset as loaded, so it is emptied here to let a later call try again.
        _asset.reset();
        return false;
    }
    engine::GameObject* root = _asset->Go();
    root->GetTransform()->SetParent(nullptr);
    root->GetTransform()->SetPosition({0, 0, 0});
    root->SetActive(true);
    auto find = [root](const char* path) { return root->FindChild(path); };
    auto tf = [&find](const char* path) -> engine::Transform* {
        engine::GameObject* go = find(path);
        return go ? go->GetTransform() : nullptr;
    };
    if (engine::GameObject* go = find(kCameraPath)) CameraCom = go->GetComponent<engine::Camera>();
    BgPosTf = tf(kBgPath);
    DeskPosTf = tf(kDeskPath);
    MonsterPosTf = tf(kMonsterPath);
    if (engine::GameObject* go = find(kTapInputPath)) {
        TapInputCom = go->GetComponent<StarTapInput>();
        // The object may come without the component; it is then added here, so the environment
        // needs to supply only the object.
        if (TapInputCom == nullptr) TapInputCom = go->AddComponent<StarTapInput>();
    }
    EffectTf = tf(kSceneEfPath);
    HudEffectTf = tf(kHudEfPath);
    if (engine::GameObject* go = find(kHudPath)) HudPLink = go->GetComponent<engine::PrefabLink>();
    if (engine::GameObject* go = find(kMonsterPanelPath))
        MonsterHudLink = go->GetComponent<engine::PrefabLink>();
    // Taps reach the board through the event system; the interface brings its own when it is up.
    if (engine::EventSystem::Current() == nullptr)
        engine::GameObject::Create("EventSystem", root)->AddComponent<engine::EventSystem>();
    return true;
}

void StarEnv::UnInit() {
    StarAsset::Release(_asset);
    // These fields point into the released instance, so they are cleared with it and StarGame's
    // getters return null from then on.
    CameraCom = nullptr;
    BgPosTf = MonsterPosTf = DeskPosTf = EffectTf = HudEffectTf = nullptr;
    HudPLink = MonsterHudLink = nullptr;
    TapInputCom = nullptr;
}

engine::GameObject* StarEnv::Root() const { return _asset ? _asset->Go() : nullptr; }

}  // namespace game
