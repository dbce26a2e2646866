#include "game/star/board/star_game.h"

#include <utility>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "engine/input/event_system.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/base/g_log.h"
#include "game/star/board/star_asset.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_monster.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/star_data.h"
#include "game/star/star_lv_buffer_type.h"
#include "ui/common/ui_common.h"

namespace game {

namespace {

// Where the parts of the environment stand under its root.
constexpr const char* kCameraPath = "LevelCamera";
constexpr const char* kDeskPath = "DeskPos";
constexpr const char* kMonsterPath = "MonsterPos";
constexpr const char* kTapInputPath = "TapInput";
constexpr const char* kSceneEfPath = "EfRoot";
constexpr const char* kHudPath = "Hud";
constexpr const char* kHudEfPath = "Hud/EfRoot";
constexpr const char* kMonsterPanelPath = "Hud/MonsterPanel";

}  // namespace

StarGame::StarGame() = default;

StarGame::~StarGame() { UnInit(); }

bool StarGame::Init() {
    _env = StarAsset::Make(S_EnvPath, std::string("Load Env Res Error ") + S_EnvPath);
    if (!_env) return false;
    engine::GameObject* root = _env->Go();
    root->SetActive(true);
    auto find = [root](const char* path) { return root->FindChild(path); };
    if (engine::GameObject* go = find(kCameraPath)) _camera = go->GetComponent<engine::Camera>();
    if (engine::GameObject* go = find(kDeskPath)) _deskPosTf = go->GetTransform();
    if (engine::GameObject* go = find(kMonsterPath)) _monsterPosTf = go->GetTransform();
    if (engine::GameObject* go = find(kTapInputPath)) {
        _tapInput = go->GetComponent<StarTapInput>();
        if (_tapInput == nullptr) _tapInput = go->AddComponent<StarTapInput>();
    }
    // Taps reach the board through the event system; the interface brings its own when it is up.
    if (engine::EventSystem::Current() == nullptr)
        engine::GameObject::Create("EventSystem", root)->AddComponent<engine::EventSystem>();
    engine::GameObject* sceneEf = find(kSceneEfPath);
    engine::GameObject* hudEf = find(kHudEfPath);
    _ef = std::make_unique<StarEf>();
    _ef->Init(sceneEf ? sceneEf->GetTransform() : root->GetTransform(),
              hudEf ? hudEf->GetTransform() : root->GetTransform());
    _hud = std::make_unique<StarHud>();
    engine::GameObject* hud = find(kHudPath);
    _hud->Init(this, hud ? hud->GetComponent<engine::PrefabLink>() : nullptr);
    _hud->Bubble = [](const std::string& text) {
        if (ui::UICommon::IsValidate()) {
            ui::UICommon::GetInstance()->ShowBubble(text);
        } else {
            fw::GLog::LogE(text);
        }
    };
    _monster = std::make_unique<StarMonster>();
    _monster->Init(this);
    _desk = std::make_unique<StarDesk>();
    _desk->Init(this);
    return true;
}

engine::PrefabLink* StarGame::MonsterHudLink() const {
    if (!_env || _env->Go() == nullptr) return nullptr;
    engine::GameObject* panel = _env->Go()->FindChild(kMonsterPanelPath);
    return panel ? panel->GetComponent<engine::PrefabLink>() : nullptr;
}

void StarGame::UnInit() {
    QuitLv();
    if (_desk) _desk->UnInit();
    _desk.reset();
    _monster.reset();
    if (_hud) _hud->UnInit();
    _hud.reset();
    if (_ef) _ef->Clear();
    _ef.reset();
    StarAsset::Release(_env);
    _camera = nullptr;
    _deskPosTf = _monsterPosTf = nullptr;
    _tapInput = nullptr;
}

bool StarGame::EnterLv(int lvCfgId) {
    StarData* data = StarData::GetInstance();
    std::shared_ptr<LvInfo> lv = data ? data->LoadLv(lvCfgId, StarLvBufferType::None) : nullptr;
    if (!lv) return false;
    EnterLv(std::move(lv));
    return true;
}

void StarGame::EnterLv(std::shared_ptr<LvInfo> lvInfo) {
    QuitLv();
    _lv = std::move(lvInfo);
    _deskLockCount = 0;
    if (_hud) _hud->EnterLv();
    if (_desk) _desk->EnterLv(_lv);
    if (_monster) _monster->EnterLv(_lv);
}

void StarGame::QuitLv() {
    if (_hud) _hud->QuitLv();
    if (_desk) _desk->QuitLv();
    if (_monster) _monster->QuitLv();
    if (_ef) _ef->Clear();
    _lv.reset();
}

void StarGame::DoUpdate(float dt) {
    if (_ef) _ef->DoUpdate(dt);
}

void StarGame::DealInnerEvent(const std::string& key) {
    if (key == StarDesk::S_DeskLockKey) ++_deskLockCount;
    if (OnInnerEvent) OnInnerEvent(key);
}

void StarGame::ShowPraise(int crushCnt) {
    if (_hud) _hud->ShowPraise(crushCnt);
}

void StarGame::ShowStarLv() {
    if (_hud) _hud->ShowStarLv();
}

}  // namespace game
