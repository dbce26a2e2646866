#pragma once
// The level's monster on screen: its figure above the board, its name and hit-point bar. It
// takes each crush's damage, dies at 0, and in its turn may use a skill that turns some plain
// cells into another kind. Its numbers live in the level's MonsterInfo.

#include <memory>

#include "engine/scene/object.h"
#include "framework/schedule/cor_routine.h"
#include "game/star/lv_info.h"

namespace asset {
class BaseAsset;
}
namespace engine {
class AnimationPlayer;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace game {

class StarGame;

class StarMonster {
public:
    // Shown for a monster whose figure is missing.
    static constexpr const char* S_PlaceholderPath = "Star/Env/MonsterMissing";

    bool IsDied = false;

    void Init(StarGame* game);
    void EnterLv(std::shared_ptr<LvInfo> lvInfo);
    void SetHpSlider();
    fw::CorRoutine OnAttacked(int attackValue);
    fw::CorRoutine DoSkill();
    void OnDie();
    void QuitLv();

    // The chosen skill's index for a draw r in [0, total weight]; -1 when none reaches r.
    static int ChooseSkill(const std::vector<MonsterSkill>& skills, float r);
    engine::GameObject* Figure() const;
    float SliderValue() const { return _sliderValue; }

private:
    void PlayThenIdle(const char* name);

    StarGame* _game = nullptr;
    std::shared_ptr<LvInfo> _cachedLvInfo;
    engine::Transform* _cachedMonsterPosTf = nullptr;
    engine::Transform* _cachedDeskPosTf = nullptr;
    std::shared_ptr<asset::BaseAsset> _curMonsterAsset;
    engine::Ref<engine::Text> _nameText;
    engine::Ref<engine::Slider> _curHpSlider;
    engine::Ref<engine::Text> _curHpValueText;
    engine::Ref<engine::AnimationPlayer> _monsterAnimation;
    // The bar's value, kept here too so a level without a bar still knows it.
    float _sliderValue = 0;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace game
