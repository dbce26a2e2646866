/*
 * Builds the lobby scene from its prefab and keeps its level number and monster in step with the
 * level waiting to be played. Load gathers raw pointers into the scene through link tables, and
 * the later calls write through them, skipping those that are null. RefreshUserWaitPlayLvInfo is
 * the central step: it runs after loading and on each showing, and chooses between the number with
 * its monster and the all-passed note. The scene and the monster are separate assets, and UnInit
 * releases both along with the language listener.
 */
#include "game/states/lobby/lobby_env.h"

#include <string>

#include "asset/asset_mgr.h"
#include "asset/base_asset.h"
#include "engine/anim/animation_player.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"
#include "framework/base/lum_log.h"
#include "game/data/data_mgr.h"
#include "game/data/user_lv_data.h"
#include "localize/localize_mgr.h"

namespace game {

LobbyEnv::LobbyEnv() = default;
LobbyEnv::~LobbyEnv() { UnInit(); }

LobbyEnv::Digits LobbyEnv::SplitLv(int waitPlayLv) {
    Digits d;
    // The second modulo brings negative numbers into 0 to 9999 as well. For example, 1205 splits
    // into 1, 2, 0, 5 with Shown 4, and 37 into 0, 0, 3, 7 with hidden 2 and Shown 2. 10000 wraps
    // to 0, where the loop stops at hidden 3 and a single 0 shows.
    const int n = ((waitPlayLv % 10000) + 10000) % 10000;
    d.Value = {n / 1000, (n % 1000) / 100, (n % 100) / 10, n % 10};
    int hidden = 0;
    while (hidden < 3 && d.Value[hidden] == 0) ++hidden;
    d.Shown = 4 - hidden;
    return d;
}

bool LobbyEnv::IsLoaded() const { return _asset && _asset->Go() != nullptr; }

void LobbyEnv::Load() {
    // A loaded scene is left as it is. A failed load resets _asset below, so a later call tries
    // again.
    if (IsLoaded() || !asset::AssetMgr::IsValidate()) return;
    _asset = asset::AssetMgr::GetInstance()->LoadInstantiateAsset(kPath, asset::kLifeDestroy);
    if (!_asset || _asset->Go() == nullptr) {
        fw::LumLog::LogE("LobbyEnv: the lobby scene cannot be made - {0}", kPath);
        _asset.reset();
        return;
    }
    engine::GameObject* root = _asset->Go();
    if (engine::PrefabLink* link = root->GetComponent<engine::PrefabLink>()) {
        if (engine::PrefabLink* box = link->Get<engine::PrefabLink>(LinkDigitBox)) {
            _waitPlayLvGridRect = box->GetBindedTf() ? box->GetBindedTf()->GetRectTransform() : nullptr;
            // Entries 0 to 3 of the box are the digit texts from thousands to units, the same
            // order as Digits::Value; UpdateInfo relies on this.
            for (int i = 0; i < 4; ++i) _waitPlayLvTexts[i] = box->Get<engine::Text>(i);
        }
        _monsterPosTf = link->GetCacheTransform(LinkMonsterPos);
        _allPassedTf = link->GetCacheTransform(LinkAllPassed);
        _allPassedText = link->Get<engine::Text>(LinkAllPassed);
        _labelText = link->Get<engine::Text>(LinkLabel);
    }
    ApplyTexts();
    // Key 0 means that no listener is registered. The callback captures this, so UnInit has to
    // remove it before the object goes away.
    if (localize::LocalizeMgr::IsValidate() && _languageKey == 0)
        _languageKey =
            localize::LocalizeMgr::GetInstance()->AddLanguageChangedCallback([this] { ApplyTexts(); });
    if (_waitPlayLvGridRect == nullptr || _monsterPosTf == nullptr)
        fw::LumLog::LogE("LobbyEnv: the lobby scene lacks its number box or monster place - {0}", kPath);
    root->SetParent(nullptr, false);
    root->SetActive(true);
    // Comes after the lookups because it writes through the pointers collected above.
    RefreshUserWaitPlayLvInfo();
}

void LobbyEnv::ApplyTexts() {
    if (_allPassedText) _allPassedText->SetText(localize::LocalizeMgr::Text(kAllPassedTextId));
    if (_labelText) _labelText->SetText(localize::LocalizeMgr::Text(kLabelTextId));
}

void LobbyEnv::Show(bool isShow) {
    if (!IsLoaded()) return;
    _asset->Go()->SetActive(isShow);
    if (isShow) RefreshUserWaitPlayLvInfo();
}

void LobbyEnv::RefreshUserWaitPlayLvInfo() {
    const LevelCfgEntry* lv = nullptr;
    if (DataMgr::IsValidate() && DataMgr::GetInstance()->UserLvData)
        lv = DataMgr::GetInstance()->UserLvData->GetWaitPlayLvCfg();
    // Runs on both paths, so the note disappears again as soon as there is a level to play.
    ShowAllPassed(lv == nullptr);
    if (lv == nullptr) {
        // Nothing left to play: the note stands where the number and the monster were.
        ReleaseMonster();
        _curMID = 0;
        return;
    }
    // The number is updated before the monster check, since two levels may share a monster and
    // still differ in number.
    UpdateInfo(lv->Id);
    // The same monster is kept, so its idle animation is not restarted. When the asset is missing,
    // as after a failed load, it is tried again even though the id matches.
    if (lv->MonsterId == _curMID && _monsterAsset) return;
    _curMID = lv->MonsterId;
    ReleaseMonster();
    if (!asset::AssetMgr::IsValidate()) return;
    const std::string path = kMonsterPathPrefix + std::to_string(_curMID);
    _monsterAsset = asset::AssetMgr::GetInstance()->LoadInstantiateAsset(path, asset::kLifeDestroy);
    if (!_monsterAsset || _monsterAsset->Go() == nullptr) {
        fw::LumLog::LogE("LobbyEnv: the monster cannot be made - {0}", path);
        _monsterAsset.reset();
        return;
    }
    engine::GameObject* go = _monsterAsset->Go();
    go->SetParent(_monsterPosTf ? _monsterPosTf->GetGameObject() : nullptr, false);
    // Clears whatever pose and scale the prefab carries, so the monster stands exactly on its
    // parent's origin.
    go->GetTransform()->SetLocalPositionAndRotation(engine::Vector3::Zero(), engine::Vector3::Zero());
    go->GetTransform()->SetLocalScale(engine::Vector3::One());
    go->SetActive(true);
    if (auto* anim = go->GetComponent<engine::AnimationPlayer>()) anim->SetAnimation(0, kIdleAnimation, true);
}

void LobbyEnv::UpdateInfo(int waitPlayLv) {
    const Digits d = SplitLv(waitPlayLv);
    for (int i = 0; i < 4; ++i) {
        engine::Text* text = _waitPlayLvTexts[i];
        if (text == nullptr) continue;
        text->SetText(std::to_string(d.Value[i]));
        engine::Transform* parent = text->GetTransform()->Parent();
        // The text's parent is switched where there is one, so anything else under that parent
        // hides together with the digit.
        engine::GameObject* holder = parent ? parent->GetGameObject() : text->GetGameObject();
        // Hides the leading positions: with Shown 2 only indices 2 and 3, tens and units, stay
        // active.
        holder->SetActive(i >= 4 - d.Shown);
    }
    if (_waitPlayLvGridRect) {
        engine::Vector2 size = _waitPlayLvGridRect->SizeDelta();
        // The box is as wide as its visible digits, 68 for two and 136 for four; its height is
        // kept.
        size.x = kDigitWidth * static_cast<float>(d.Shown);
        _waitPlayLvGridRect->SetSizeDelta(size);
    }
}

float LobbyEnv::DigitBoxWidth() const {
    return _waitPlayLvGridRect ? _waitPlayLvGridRect->SizeDelta().x : 0.0f;
}

int LobbyEnv::ShownDigitCount() const {
    int n = 0;
    for (engine::Text* text : _waitPlayLvTexts) {
        // Judged through the whole hierarchy, so the count is 0 while the scene or the number box
        // is hidden, even if the digits themselves are switched on.
        if (text != nullptr && text->GetGameObject()->ActiveInHierarchy()) ++n;
    }
    return n;
}

void LobbyEnv::ShowAllPassed(bool allPassed) {
    _allPassed = allPassed;
    if (_allPassedTf) _allPassedTf->GetGameObject()->SetActive(allPassed);
    if (_waitPlayLvGridRect) _waitPlayLvGridRect->GetGameObject()->SetActive(!allPassed);
}

void LobbyEnv::ReleaseMonster() {
    if (!_monsterAsset) return;
    if (asset::AssetMgr::IsValidate()) asset::AssetMgr::GetInstance()->Unload(_monsterAsset);
    _monsterAsset.reset();
}

// Can run more than once, as the destructor calls it after an explicit call too: the key and both
// assets are cleared on the first pass, and the guards then skip them.
void LobbyEnv::UnInit() {
    if (_languageKey != 0 && localize::LocalizeMgr::IsValidate())
        localize::LocalizeMgr::GetInstance()->RemoveLanguageChangedCallback(_languageKey);
    _languageKey = 0;
    _labelText = _allPassedText = nullptr;
    // The monster hangs under the scene's monster place, so it is released while its parent still
    // exists.
    ReleaseMonster();
    if (_asset && asset::AssetMgr::IsValidate()) asset::AssetMgr::GetInstance()->Unload(_asset);
    _asset.reset();
    // These pointers lead into the scene released above and must not be used after it.
    _waitPlayLvTexts = {};
    _waitPlayLvGridRect = nullptr;
    _monsterPosTf = nullptr;
    _allPassedTf = nullptr;
    _curMID = 0;
}

}  // namespace game
