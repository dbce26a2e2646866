#include "game/star/board/star_monster.h"

#include <string>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "audio/audio_res.h"
#include "engine/anim/animation_player.h"
#include "engine/core/random.h"
#include "engine/input/slider.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "framework/base/g_log.h"
#include "framework/base/random_index_pool.h"
#include "game/star/board/star_asset.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_sound.h"
#include "localize/localize_mgr.h"

namespace game {

namespace {

// The hit number rises from where the figure stands; the death burst a little above it.
constexpr float kDieEffectRise = 0.5f;
// Skill hits turn cells with this effect, the orb's landing colour.
constexpr int kSkillAttackColor = 3;

}  // namespace

// Looks up the anchors and panel parts once for all levels. Without a panel the refs stay empty,
// and the code that fills them checks first.
void StarMonster::Init(StarGame* game) {
    _game = game;
    if (game == nullptr) return;
    _cachedMonsterPosTf = game->MonsterPosTf();
    _cachedDeskPosTf = game->DeskPosTf();
    if (engine::PrefabLink* panel = game->MonsterHudLink()) {
        _curHpSlider = panel->Get<engine::Slider>(0);
        _nameText = panel->Get<engine::Text>(1);
        _curHpValueText = panel->Get<engine::Text>(2);
    }
}

engine::GameObject* StarMonster::Figure() const {
    return _curMonsterAsset ? _curMonsterAsset->Go() : nullptr;
}

void StarMonster::EnterLv(std::shared_ptr<LvInfo> lvInfo) {
    _cachedLvInfo = std::move(lvInfo);
    QuitLv();
    if (!_cachedLvInfo) return;
    const MonsterInfo& info = _cachedLvInfo->MonsterInfo;
    // The level goes on with a stand-in figure, so the player still sees what is hit.
    _curMonsterAsset =
        StarAsset::Make("Monster/" + std::to_string(info.CfgId), "加载怪物资源错误", S_PlaceholderPath);
    if (!_curMonsterAsset) {
        IsDied = false;
        return;
    }
    engine::GameObject* go = _curMonsterAsset->Go();
    go->SetParent(_cachedMonsterPosTf ? _cachedMonsterPosTf->GetGameObject() : nullptr, false);
    go->GetTransform()->SetLocalPositionAndRotation(engine::Vector3::Zero(), engine::Vector3::Zero());
    go->GetTransform()->SetLocalScale(engine::Vector3::One());
    go->SetActive(true);
    if (_nameText) _nameText->SetText(localize::LocalizeMgr::TextOrSelf(info.CfgName));
    _monsterAnimation = go->GetComponent<engine::AnimationPlayer>();
    IsDied = false;
    if (info.CurHp <= 0) {
        if (_monsterAnimation) _monsterAnimation->SetAnimation(0, "die", true);
        if (_curHpValueText)
            _curHpValueText->SetText(std::to_string(info.CurHp) + "/" + std::to_string(info.CfgHp));
        _sliderValue = 0;
        if (_curHpSlider) _curHpSlider->SetValueWithoutNotify(0);
    } else {
        if (_monsterAnimation) _monsterAnimation->SetAnimation(0, "idle", true);
        SetHpSlider();
    }
}

// Writes the text at once and slides the bar over one second from its present value to the new
// share: 30 of 120 hit points slide to 0.25. A configured maximum of 0 gives 0 instead of a
// division by zero.
void StarMonster::SetHpSlider() {
    if (!_cachedLvInfo) return;
    const MonsterInfo& info = _cachedLvInfo->MonsterInfo;
    const int hpAtStart = info.CurHp;
    if (_curHpValueText)
        _curHpValueText->SetText(std::to_string(info.CurHp) + "/" + std::to_string(info.CfgHp));
    const float to = info.CfgHp > 0 ? static_cast<float>(info.CurHp) / static_cast<float>(info.CfgHp) : 0.0f;
    // The callbacks test this before touching this or its members, as the tween can outlast the
    // level or the monster itself.
    std::weak_ptr<int> life = _life;
    engine::Ref<engine::Slider> slider = _curHpSlider;
    engine::Tweens::To([this, life] { return life.expired() ? 0.0f : _sliderValue; },
                       [this, life, slider](float v) {
                           if (life.expired()) return;
                           _sliderValue = v;
                           if (slider) slider->SetValueWithoutNotify(v);
                       },
                       to, 1.0f)
        .OnComplete([this, life, hpAtStart] {
            // Uses the hit points copied when the slide began, so the death plays after the bar
            // has drained.
            if (!life.expired() && hpAtStart <= 0) OnDie();
        });
}

// Plays the named animation once and queues the looping idle behind it on the same track, so the
// figure does not freeze on its last pose.
void StarMonster::PlayThenIdle(const char* name) {
    if (!_monsterAnimation) return;
    _monsterAnimation->SetAnimation(0, name, false);
    _monsterAnimation->AddAnimation(0, "idle", true, 0.5f);
}

// Waits half a second before applying the damage, so a caller must let the routine finish before
// reading CurHp or IsDied.
fw::CorRoutine StarMonster::OnAttacked(int attackValue) {
    co_await fw::WaitForSeconds{0.5f};
    if (!_cachedLvInfo) co_return;
    PlayThenIdle("hit");
    StarSound::Play(audio::AudioRes::kMonsterHit);
    MonsterInfo& info = _cachedLvInfo->MonsterInfo;
    info.CurHp -= attackValue;
    if (_game && _game->Ef() && _cachedMonsterPosTf)
        _game->Ef()->PlayMonsterMissHpEffect(_cachedMonsterPosTf->Position(), attackValue);
    // The number shown above is the full attack, while the stored value stops at 0: with 20 left,
    // an attack of 35 shows 35 and leaves 0. IsDied is set now, a second before OnDie runs, so
    // DoSkill already refuses.
    if (info.CurHp <= 0) {
        info.CurHp = 0;
        IsDied = true;
    }
    SetHpSlider();
}

// Presentation only: the hit points and IsDied are left as they are.
void StarMonster::OnDie() {
    if (_monsterAnimation) _monsterAnimation->SetAnimation(0, "die", false);
    StarSound::Play(audio::AudioRes::kMonsterDeath);
    if (_game && _game->Ef() && _cachedMonsterPosTf)
        _game->Ef()->PlayMonsterEf("Effect/Ef_MonsterDie_2", 2.15f,
                                   _cachedMonsterPosTf->Position() + engine::Vector3{0, kDieEffectRise, 0},
                                   3.0f);
}

// Walks the running sum of weights and takes the first entry that reaches r. With weights 10, 30,
// 60 and r = 35 the sums are 10, then 40, so index 1 is chosen; r = 10 still gives index 0. An
// empty list gives -1.
int StarMonster::ChooseSkill(const std::vector<MonsterSkill>& skills, float r) {
    int sum = 0;
    for (size_t i = 0; i < skills.size(); ++i) {
        sum += skills[i].Weight;
        if (static_cast<float>(sum) >= r) return static_cast<int>(i);
    }
    return -1;
}

fw::CorRoutine StarMonster::DoSkill() {
    if (!_cachedLvInfo) co_return;
    MonsterInfo& info = _cachedLvInfo->MonsterInfo;
    const float hpRate =
        info.CfgHp > 0 ? static_cast<float>(info.CurHp) / static_cast<float>(info.CfgHp) : 0.0f;
    // CfgSkillRequireHp is in ten-thousandths: at 5000 a monster with 600 of 1000 hit points does
    // nothing, and with 500 it may act.
    if (IsDied || hpRate > static_cast<float>(info.CfgSkillRequireHp) / 10000.0f) co_return;
    // Counts calls, not seconds. After a skill with a cooldown of 2, the next two calls just count
    // down and the third may attack.
    if (info.CurSkillColdTime > 0) {
        --info.CurSkillColdTime;
        co_await fw::WaitForFrames{1};
        co_return;
    }
    PlayThenIdle("attack");
    StarSound::Play(audio::AudioRes::kMonsterAttack);
    co_await fw::WaitForSeconds{0.5f};
    if (!_cachedLvInfo) co_return;
    // Restarted before the draw, so the cooldown applies even if no skill is chosen.
    info.CurSkillColdTime = info.CfgSkillColdTime;
    int total = 0;
    for (const MonsterSkill& s : info.CfgSkillArray) total += s.Weight;
    const int chosen =
        ChooseSkill(info.CfgSkillArray, engine::Random::Range(0.0f, static_cast<float>(total)));
    if (chosen >= 0) {
        MonsterSkill& skill = info.CfgSkillArray[static_cast<size_t>(chosen)];
        const std::vector<int> targets = _cachedLvInfo->GetMonsterTargetGridIdx();
        // Caps the count so the pool is not asked for more indexes than there are targets: 3
        // possible cells and a count of 5 send 3 orbs.
        if (static_cast<int>(targets.size()) < skill.TargetCnt)
            skill.TargetCnt = static_cast<int>(targets.size());
        fw::RandomIndexPool pool(static_cast<int>(targets.size()));
        const int resultId = skill.SkillResultGridId;
        engine::GameObject* figure = Figure();
        // Orbs leave from the figure's first child if it has one, else from the anchor, else from
        // the origin.
        const engine::Vector3 start =
            figure && figure->ChildCount() > 0
                ? figure->GetChild(0)->GetTransform()->Position()
                : (_cachedMonsterPosTf ? _cachedMonsterPosTf->Position() : engine::Vector3{});
        StarEf* ef = _game ? _game->Ef() : nullptr;
        StarDesk* desk = _game ? _game->Desk() : nullptr;
        std::weak_ptr<int> life = _life;
        for (int n = 0; n < skill.TargetCnt; ++n) {
            const int target = targets[static_cast<size_t>(pool.GetRandomIndex())];
            // A target packs its place as row * 100 + column, so 305 is row 3, column 5.
            const int row = target / 100, col = target % 100;
            const engine::Vector3 to = desk ? desk->PlaceWorldPos(row, col) : StarDesk::GetGridPos(row, col);
            const int k = engine::Random::Range(-3, 3);
            auto land = [ef, desk, life, row, col, to, resultId] {
                if (life.expired()) return;
                if (ef) ef->PlayGridEf("Effect/Ef_Attack_" + std::to_string(kSkillAttackColor), 0.75f, to, 0);
                if (desk) desk->DoMonsterAttack(row, col, resultId);
            };
            // The orb is only the picture; if it cannot be made, the landing below still changes
            // the cell.
            StarEfItem* orb = ef ? ef->PlayMonsterEf("Effect/Ef_MonsterAttack", 1.0f, start, 0) : nullptr;
            if (orb && orb->Go())
                engine::Tweens::Path(orb->Go(), {StarEf::CurveMiddle(start, to, k), to}, 1.0f, 5);
            // The landing runs on the level's clock, not on the orb's tween, which ends with the orb.
            if (ef) {
                // The delay equals the orb's flight time of one second, so the cell changes as the
                // orb arrives.
                ef->After(1.0f, std::move(land));
            } else {
                land();
            }
        }
    }
    // Keeps the routine running for a second past the landings, so whoever awaits it resumes with
    // the cells already changed.
    co_await fw::WaitForSeconds{2.0f};
}

void StarMonster::QuitLv() {
    // Dropping the old token expires the weak references held by running tweens and orb landings.
    _life = std::make_shared<int>(0);
    StarAsset::Release(_curMonsterAsset);
    _monsterAnimation.Reset();
}

}  // namespace game
