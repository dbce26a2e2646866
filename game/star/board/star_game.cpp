/*
 * Owns the parts of the level scene and takes them through building, entering a level, leaving it
 * and teardown. The environment is built first, because the HUD and the effect player take their
 * link and roots from it; Load spreads the building over frames, while Init does it in one call.
 * Parts reach each other through the getters here and report through DealInnerEvent. CurLvInfo is
 * set before the parts enter a level and dropped after they have left it.
 */
#include "game/star/board/star_game.h"

#include <utility>

#include "engine/core/clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/base/g_log.h"
#include "framework/schedule/ext_i_schedule_handler.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_env.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_monster.h"
#include "game/star/star_data.h"
#include "game/star/star_lv_buffer_type.h"
#include "ui/common/ui_common.h"

namespace game {

StarGame::StarGame() = default;

StarGame::~StarGame() { Unload(); }

void StarGame::Init(AgentHandler agentCallback) { _agentHandler = std::move(agentCallback); }

fw::CorRoutine StarGame::Load() {
    MakeEnv();
    co_await fw::WaitForFrames{1};
    MakeDesk();
    co_await fw::WaitForFrames{1};
    MakeHudAndMonster();
    co_await fw::WaitForFrames{1};
    MakeEf();
    co_await fw::WaitForFrames{1};
    // Registered last, so no frame steps a half-built scene. Init skips this, which is why
    // IsLoaded stays false after it.
    fw::ExtIScheduleHandler::AddUpdate(this, false);
    _updating = true;
}

bool StarGame::Init() {
    if (!MakeEnv()) return false;
    MakeDesk();
    MakeHudAndMonster();
    MakeEf();
    return true;
}

bool StarGame::MakeEnv() {
    _env = std::make_unique<StarEnv>();
    return _env->Init();
}

void StarGame::MakeDesk() {
    _desk = std::make_unique<StarDesk>();
    _desk->Init(this);
}

void StarGame::MakeHudAndMonster() {
    _hud = std::make_unique<StarHud>();
    _hud->Init(this, _env ? _env->HudPLink : nullptr);
    _hud->Bubble = [](const std::string& text) {
        if (ui::UICommon::IsValidate()) {
            // Without the interface the text goes to the log instead of being lost.
            ui::UICommon::GetInstance()->ShowBubble(text);
        } else {
            fw::GLog::LogE(text);
        }
    };
    _monster = std::make_unique<StarMonster>();
    _monster->Init(this);
}

void StarGame::MakeEf() {
    _ef = std::make_unique<StarEf>();
    // An environment that lacks one of the effect roots shows those effects under its own root
    // instead.
    engine::Transform* fallback = _env && _env->Root() ? _env->Root()->GetTransform() : nullptr;
    engine::Transform* scene = _env && _env->EffectTf ? _env->EffectTf : fallback;
    engine::Transform* hud = _env && _env->HudEffectTf ? _env->HudEffectTf : fallback;
    _ef->Init(scene, hud);
}

void StarGame::Unload() {
    // The order matters: the updates stop, the level is left while the parts still exist, then the
    // parts go, with the environment last because the effect player holds its roots. The guards
    // let the destructor run this again after an explicit Unload.
    if (_updating) fw::ExtIScheduleHandler::RemoveUpdate(this);
    _updating = false;
    QuitLv();
    if (_desk) _desk->UnInit();
    _desk.reset();
    _monster.reset();
    if (_hud) _hud->UnInit();
    _hud.reset();
    if (_ef) _ef->Clear();
    _ef.reset();
    if (_env) _env->UnInit();
    _env.reset();
}

fw::CorRoutine StarGame::EnterLv() {
    StarData* data = StarData::IsValidate() ? StarData::GetInstance() : nullptr;
    CurLvInfo = data ? data->PlayingLvInfo : nullptr;
    _deskLockCount = 0;
    co_await fw::WaitForFrames{1};
    // Tested after the wait, so a QuitLv during that frame, which resets CurLvInfo, also ends the
    // routine here.
    if (!CurLvInfo) co_return;
    if (_hud) _hud->EnterLv();
    if (_desk) _desk->EnterLv(CurLvInfo);
    co_await fw::WaitForFrames{1};
    if (_monster) _monster->EnterLv(CurLvInfo);
}

bool StarGame::EnterLv(int lvCfgId) {
    StarData* data = StarData::GetInstance();
    std::shared_ptr<LvInfo> lv = data ? data->LoadLv(lvCfgId, StarLvBufferType::None) : nullptr;
    // Returns before QuitLv is reached, so a level that cannot be made leaves the one in play
    // untouched.
    if (!lv) return false;
    EnterLv(std::move(lv));
    return true;
}

void StarGame::EnterLv(std::shared_ptr<LvInfo> lvInfo) {
    // lvInfo is held by value, so even the level in play can be passed in to start again: the
    // reset in QuitLv drops only the member's reference.
    QuitLv();
    CurLvInfo = std::move(lvInfo);
    _deskLockCount = 0;
    EnterParts();
}

void StarGame::EnterParts() {
    if (_hud) _hud->EnterLv();
    if (_desk) _desk->EnterLv(CurLvInfo);
    if (_monster) _monster->EnterLv(CurLvInfo);
}

void StarGame::QuitLv() {
    if (_desk) _desk->QuitLv();
    if (_monster) _monster->QuitLv();
    if (_hud) _hud->QuitLv();
    // Clear runs no callbacks, so crush arrivals still waiting from this level cannot reach the
    // next one.
    if (_ef) _ef->Clear();
    CurLvInfo.reset();
}

void StarGame::OnScheduleHandle(fw::ScheduleType type, std::uint32_t) {
    if (type == fw::ScheduleType::Updator) DoUpdate(engine::Time::DeltaTime());
}

void StarGame::DoUpdate(float dt) {
    if (_ef) _ef->DoUpdate(dt);
}

void StarGame::DealInnerEvent(const std::string& key, const std::any& arg) {
    // Counted before the handlers run, so a handler that reads DeskLockCount sees this lock
    // included. The count starts again at 0 with each level entered.
    if (key == StarDesk::S_DeskLockKey) ++_deskLockCount;
    if (OnInnerEvent) OnInnerEvent(key);
    if (_agentHandler) _agentHandler(key, arg);
}

void StarGame::ShowPraise(int crushCnt) {
    if (_hud) _hud->ShowPraise(crushCnt);
}

void StarGame::ShowStarLv() {
    if (_hud) _hud->ShowStarLv();
}

engine::Camera* StarGame::LevelCamera() const { return _env ? _env->CameraCom : nullptr; }
engine::Transform* StarGame::DeskPosTf() const { return _env ? _env->DeskPosTf : nullptr; }
engine::Transform* StarGame::MonsterPosTf() const { return _env ? _env->MonsterPosTf : nullptr; }
StarTapInput* StarGame::TapInputCom() const { return _env ? _env->TapInputCom : nullptr; }
engine::PrefabLink* StarGame::MonsterHudLink() const { return _env ? _env->MonsterHudLink : nullptr; }

}  // namespace game
