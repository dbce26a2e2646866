#include "game/star/board/star_hud.h"

#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/star_data.h"

namespace game {

namespace {

// Children of the HUD link.
constexpr int kLvIndexChild = 1;
constexpr int kStarMarkChild = 2;
// Level ids count from this within the game's numbering.
constexpr int kLvIdBase = 10000;

engine::Text* ChildText(engine::Transform* tf, int index) {
    if (tf == nullptr || tf->ChildCount() <= index) return nullptr;
    return tf->GetChild(index)->GetGameObject()->GetComponentInChildren<engine::Text>(true);
}

}  // namespace

void StarHud::Init(StarGame* game, engine::Transform* hudTf) {
    _game = game;
    _lvIndexText = ChildText(hudTf, kLvIndexChild);
    _starLvTextCom = ChildText(hudTf, kStarMarkChild);
}

void StarHud::UnInit() {
    _game = nullptr;
    _lvIndexText.Reset();
    _starLvTextCom.Reset();
}

void StarHud::EnterLv(int lvCfgId) {
    ShowLvIndex(lvCfgId);
    ShowStarLv();
    _lastPraise.clear();
}

std::string StarHud::LvIndexText(int lvCfgId) {
    return std::to_string(lvCfgId > kLvIdBase ? lvCfgId - kLvIdBase : lvCfgId);
}

void StarHud::ShowLvIndex(int lvCfgId) {
    if (_lvIndexText) _lvIndexText->SetText(LvIndexText(lvCfgId));
}

void StarHud::ShowStarLv() {
    const int got = StarData::IsValidate() ? StarData::GetInstance()->StatGotStarLvCnt : 0;
    _starLvText = std::to_string(got);
    if (_starLvTextCom) _starLvTextCom->SetText(_starLvText);
}

std::string StarHud::PraisePath(int crushCnt) {
    if (crushCnt >= 11) return "Prefab/Combo/Perfect";
    if (crushCnt == 10) return "Prefab/Combo/Unbelievable";
    if (crushCnt == 9) return "Prefab/Combo/Excellent";
    if (crushCnt >= 6) return "Prefab/Combo/Great";
    if (crushCnt == 5) return "Prefab/Combo/Good";
    return {};
}

void StarHud::ShowPraise(int crushCnt) {
    const std::string path = PraisePath(crushCnt);
    if (path.empty()) return;
    _lastPraise = path;
    if (_game && _game->Ef()) _game->Ef()->PlayComboEffect(path, 2.0f, 0);
}

}  // namespace game
