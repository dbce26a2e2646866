/*
 * Runs the level's number, star marks and the three prop buttons. Init creates the target handlers
 * and ties the buttons to their use methods; EnterLv then fills the texts and listens for bag
 * changes until QuitLv. A press goes through BeginUseProp, which settles whether the bag or coins
 * pay, and then starts the desk's switch routine or hands the coming taps to the hammer or
 * discolor handler. Consumption leaves here as events, while the button texts are redrawn from the
 * player's data. Parts of the HUD link may be absent, so texts and marks are checked before use.
 */
#include "game/star/board/star_hud.h"

#include "audio/audio_res.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/base/g_log.h"
#include "framework/event/event_mgr.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/prop_cfg.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/event_args.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_discolor_hud.h"
#include "game/star/board/star_ef.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_hammer_hud.h"
#include "game/star/board/star_sound.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/star_data.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "ui/widget/ui_button.h"

namespace game {

namespace {

// Slots of the HUD link.
constexpr int kSwitchSlot = 0;
constexpr int kDiscolorSlot = 1;
constexpr int kHammerSlot = 2;
constexpr int kDiscolorBoardSlot = 3;
constexpr int kLvHudSlot = 5;
// Slots of a prop button link and of the level link.
constexpr int kButtonSlot = 0;
constexpr int kCountSlot = 1;
constexpr int kPriceSlot = 2;
constexpr int kStarMarkCnt = 3;
constexpr int kFirstDigitSlot = 3;
// Goes with kLvNumberModulo: a remainder below 10000 has at most four digits, thousands first.
constexpr int kDigitCnt = 4;
// Level ids are chapter * 10000 + the level's number.
constexpr int kLvNumberModulo = 10000;
// PriceIsRed recognises a short price by comparing with this exact colour, so a price tinted
// otherwise would not count as red.
constexpr engine::Color kPriceShort{1.0f, 0.3f, 0.32f, 1.0f};

// Switches the text's parent, so whatever else sits under that parent appears and vanishes with
// it. A text without a parent is left as it is.
void SetShown(engine::Text* text, bool shown) {
    if (text == nullptr) return;
    if (engine::Transform* parent = text->GetTransform()->Parent()) parent->GetGameObject()->SetActive(shown);
}

// Mirrors SetShown: reads the parent's own active flag and ignores objects higher up, so a count
// still reads as shown while the whole HUD is hidden. A text without a parent counts as shown.
bool IsShown(const engine::Text* text) {
    if (text == nullptr) return false;
    engine::Transform* parent = text->GetTransform()->Parent();
    return parent == nullptr || parent->GetGameObject()->ActiveSelf();
}

// The result is borrowed from DataMgr; nullptr means the manager or the player's data is not there
// yet.
UserInfo* Me() {
    return DataMgr::IsValidate() && DataMgr::GetInstance()->Me ? DataMgr::GetInstance()->Me.get() : nullptr;
}

// Missing bag data counts as owning none, which makes UpdatePropInfo show the price.
int OwnCnt(int propId) {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data && data->BagData ? data->BagData->GetOwnCnt(propId) : 0;
}

}  // namespace

// Announces the consumption and changes no count itself. The argument lives on this stack frame,
// so a handler must not keep the pointer after SendEvent returns.
void StarHud::ReportConsume(int propId, int cnt, int source) {
    if (!fw::EventMgr::IsValidate()) return;
    SyncConsumePropArg arg;
    arg.PropId = propId;
    arg.ConsumeCnt = cnt;
    arg.Source = source;
    fw::EventMgr::GetInstance()->SendEvent(EventId::SyncConsumeProp, &arg);
}

StarHud::StarHud() = default;
// Defined here, where the hammer and discolor classes are complete; the header only declares them,
// and unique_ptr needs the full type to delete its object.
StarHud::~StarHud() { UnInit(); }

void StarHud::BindButton(engine::PrefabLink* link, std::function<void()> onClick, PropButton& into) {
    if (link == nullptr) return;
    into.Count = link->Get<engine::Text>(kCountSlot);
    into.Price = link->Get<engine::Text>(kPriceSlot);
    if (auto* button = link->Get<ui::UIButton>(kButtonSlot)) {
        into.Button = button->GetGameObject();
        button->IsAutoClickAction = false;
        button->onClick.push_back(std::move(onClick));
    }
}

// The discolor part is initialised even without a link, so later calls find the object. The
// buttons' refs then stay empty and the update methods pass over them. The click callbacks capture
// this.
void StarHud::Init(StarGame* game, engine::PrefabLink* hudLink) {
    _game = game;
    _discolor = std::make_unique<StarDiscolorHud>();
    _hammer = std::make_unique<StarHammerHud>();
    _hammer->Init(game);
    if (hudLink == nullptr) {
        _discolor->Init(game, nullptr);
        return;
    }
    BindButton(
        hudLink->Get<engine::PrefabLink>(kSwitchSlot), [this] { OnUseSwitchProp(); }, _switch);
    BindButton(
        hudLink->Get<engine::PrefabLink>(kDiscolorSlot), [this] { OnUseDiscolorProp(); }, _discolorButton);
    BindButton(
        hudLink->Get<engine::PrefabLink>(kHammerSlot), [this] { OnUseHammerProp(); }, _hammerButton);
    _lvHud = hudLink->Get<engine::PrefabLink>(kLvHudSlot);
    _discolor->Init(game, hudLink->Get<engine::PrefabLink>(kDiscolorBoardSlot));
}

// QuitLv comes first because it still needs _discolor to leave its mode and removes the event
// handler that points at this object.
void StarHud::UnInit() {
    QuitLv();
    _discolor.reset();
    _hammer.reset();
    _game = nullptr;
}

void StarHud::EnterLv() {
    UpdateSwitchSkillPropInfo();
    UpdateDiscolorSkillPropInfo();
    UpdateHammerSkillPropInfo();
    ShowLvIndex();
    // The flag keeps a second EnterLv without a QuitLv from adding the handler twice, which would
    // refresh the buttons twice per event.
    if (!_subscribed && fw::EventMgr::IsValidate()) {
        fw::EventMgr::GetInstance()->AddEventHandler(
            EventId::BagChanged, fw::EventHandler::Of<&StarHud::OnBagDataChangeEvent>(this));
        _subscribed = true;
    }
}

void StarHud::QuitLv() {
    if (_subscribed && fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::BagChanged, fw::EventHandler::Of<&StarHud::OnBagDataChangeEvent>(this));
    // Cleared even if the event manager is already gone, so the next EnterLv can subscribe again.
    _subscribed = false;
    if (_discolor) _discolor->Leave();
}

void StarHud::OnBagDataChangeEvent(const fw::EventArg*) {
    UpdateSwitchSkillPropInfo();
    UpdateHammerSkillPropInfo();
    UpdateDiscolorSkillPropInfo();
}

// Splits the number into four digits and hides leading zeros. Level id 20137 gives 137, so the
// digits are 0, 1, 3, 7 and the player sees 137. It also darkens the star marks, so calling it in
// mid-level loses those already earned.
void StarHud::ShowLvIndex() {
    const int id = _game && _game->PlayingLv() ? _game->PlayingLv()->CfgId : 0;
    const int n = id % kLvNumberModulo;
    const int digits[kDigitCnt] = {n / 1000, (n % 1000) / 100, (n % 100) / 10, n % 10};
    bool higher = false;
    for (int i = 0; i < kDigitCnt; ++i) {
        engine::Text* text = _lvHud ? _lvHud->Get<engine::Text>(kFirstDigitSlot + i) : nullptr;
        // Once a nonzero digit has been met, later zeros stay visible, as in 105. The last digit
        // is shown regardless, so level 0 reads "0" and not blank.
        higher = higher || digits[i] != 0 || i == kDigitCnt - 1;
        if (text) text->SetText(std::to_string(digits[i]));
        SetShown(text, higher);
    }
    for (int i = 0; i < kStarMarkCnt; ++i)
        if (engine::GameObject* mark = _lvHud ? _lvHud->GetCacheGameObject(i) : nullptr)
            mark->SetActive(false);
}

std::string StarHud::ShownLvIndex() const {
    std::string out;
    for (int i = 0; i < kDigitCnt; ++i) {
        engine::Text* text = _lvHud ? _lvHud->Get<engine::Text>(kFirstDigitSlot + i) : nullptr;
        if (IsShown(text)) out += text->GetText();
    }
    return out;
}

// Lights one mark per call, the first that is still dark, and plays its sound. With all marks lit
// the call does nothing, so callers need not count.
void StarHud::ShowStarLv() {
    for (int i = 0; i < kStarMarkCnt; ++i) {
        engine::GameObject* mark = _lvHud ? _lvHud->GetCacheGameObject(i) : nullptr;
        if (mark && !mark->ActiveSelf()) {
            mark->SetActive(true);
            StarSound::Play(audio::AudioRes::kStar);
            return;
        }
    }
}

int StarHud::ShownStarMarks() const {
    int n = 0;
    for (int i = 0; i < kStarMarkCnt; ++i) {
        engine::GameObject* mark = _lvHud ? _lvHud->GetCacheGameObject(i) : nullptr;
        if (mark && mark->ActiveSelf()) ++n;
    }
    return n;
}

// Tested from the largest crush down. A crush of 7 gives Great, 10 gives Unbelievable, and 4
// matches nothing and gives the empty path that ShowPraise skips.
std::string StarHud::PraisePath(int crushCnt) {
    if (crushCnt >= 11) return "Prefab/Combo/Perfect";
    if (crushCnt == 10) return "Prefab/Combo/Unbelievable";
    if (crushCnt == 9) return "Prefab/Combo/Excellent";
    if (crushCnt >= 6) return "Prefab/Combo/Great";
    if (crushCnt == S_PraiseMinCnt) return "Prefab/Combo/Good";
    return {};
}

void StarHud::ShowPraise(int crushCnt) {
    const std::string path = PraisePath(crushCnt);
    if (!path.empty() && _game && _game->Ef()) _game->Ef()->PlayComboEffect(path, 2.0f, 0);
}

// A missing config manager, table or row yields S_NoPriceCoins, which is then displayed and
// compared like a configured price.
int StarHud::GetBuySkillCoinPrice(int propId) {
    CfgMgr* cfg = CfgMgr::IsValidate() ? CfgMgr::GetInstance() : nullptr;
    const PropCfg* table = cfg ? cfg->GetCfg<PropCfg>() : nullptr;
    const PropCfgEntry* row = table ? table->GetEntryByKey(propId) : nullptr;
    return row ? row->CoinPrice : S_NoPriceCoins;
}

StarHud::PropButton* StarHud::ButtonOf(int propId) {
    // Shares the const overload's switch; dropping const is legal because the call came through a
    // non-const object.
    return const_cast<PropButton*>(static_cast<const StarHud*>(this)->ButtonOf(propId));
}

const StarHud::PropButton* StarHud::ButtonOf(int propId) const {
    switch (propId) {
        case protocol::PropId::Switch:
            return &_switch;
        case protocol::PropId::Discolor:
            return &_discolorButton;
        case protocol::PropId::Hammer:
            return &_hammerButton;
        default:
            return nullptr;
    }
}

// Shows either the count or the price. Owning 2 shows "2" and hides the price; owning none shows
// the price, tinted when the player's coins fall below it. Without player data the price stays
// white.
void StarHud::UpdatePropInfo(int propId) {
    PropButton* button = ButtonOf(propId);
    if (button == nullptr) return;
    const int count = OwnCnt(propId);
    const int price = GetBuySkillCoinPrice(propId);
    if (count > 0) {
        SetShown(button->Price.Get(), false);
        SetShown(button->Count.Get(), true);
        if (button->Count) button->Count->SetText(std::to_string(count));
        return;
    }
    SetShown(button->Count.Get(), false);
    SetShown(button->Price.Get(), true);
    if (button->Price) {
        button->Price->SetText(std::to_string(price));
        const UserInfo* me = Me();
        button->Price->SetColor(me && me->GetCoinNum() < price ? kPriceShort : engine::Color::White());
    }
}

void StarHud::UpdateSwitchSkillPropInfo() { UpdatePropInfo(protocol::PropId::Switch); }
void StarHud::UpdateDiscolorSkillPropInfo() { UpdatePropInfo(protocol::PropId::Discolor); }
void StarHud::UpdateHammerSkillPropInfo() { UpdatePropInfo(protocol::PropId::Hammer); }

std::string StarHud::ShownCount(int propId) const {
    const PropButton* b = ButtonOf(propId);
    return b && IsShown(b->Count.Get()) ? b->Count->GetText() : std::string();
}

std::string StarHud::ShownPrice(int propId) const {
    const PropButton* b = ButtonOf(propId);
    return b && IsShown(b->Price.Get()) ? b->Price->GetText() : std::string();
}

engine::GameObject* StarHud::PropButtonGo(int propId) const {
    const PropButton* b = ButtonOf(propId);
    return b ? b->Button.Get() : nullptr;
}

bool StarHud::PriceIsRed(int propId) const {
    const PropButton* b = ButtonOf(propId);
    // White and the short colour share the same red component of 1.0, so green is what tells them
    // apart.
    return b && b->Price && b->Price->GetColor().r == kPriceShort.r &&
           b->Price->GetColor().g == kPriceShort.g;
}

bool StarHud::BeginUseProp(int propId, int source, bool& fromBag) {
    StarDesk* desk = _game ? _game->Desk() : nullptr;
    StarTapInput* tap = _game ? _game->TapInputCom() : nullptr;
    // Refuses while the board is busy or another prop still waits for its target, so two props
    // cannot be in use at once.
    if (desk == nullptr || !desk->CanTap || (tap && tap->IsOnSkill)) return false;
    StarData* data = StarData::IsValidate() ? StarData::GetInstance() : nullptr;
    // Set before any payment: true means the bag covers the prop and no coins are reported.
    fromBag = data && data->CheckIsCanUseSkillProp(propId);
    if (fromBag) return true;
    const int price = GetBuySkillCoinPrice(propId);
    const UserInfo* me = Me();
    // Exactly the price is enough: at a price of 100, 99 coins bring the bubble and 100 coins buy.
    if (me == nullptr || me->GetCoinNum() < price) {
        if (Bubble) Bubble(localize::LocalizeMgr::Text(S_NoCoinTextId));
        return false;
    }
    // Coins are reported at the press, before a hammer or discolor target has been picked.
    ReportConsume(protocol::PropId::Coins, price, source);
    return true;
}

void StarHud::OnUseSwitchProp() {
    bool fromBag = false;
    if (!BeginUseProp(protocol::PropId::Switch, S_SwitchSource, fromBag)) return;
    if (fromBag) ReportConsume(protocol::PropId::Switch, 1, S_SwitchSource);
    // _game and its desk need no check here, since BeginUseProp returns true only when both exist.
    _game->Desk()->StartRoutine(_game->Desk()->DoSwitch());
    if (StarData::IsValidate()) StarData::GetInstance()->DoStatUseSkillProp(protocol::PropId::Switch);
}

void StarHud::OnUseHammerProp() {
    bool fromBag = false;
    if (!BeginUseProp(protocol::PropId::Hammer, S_HammerSource, fromBag)) return;
    if (StarTapInput* tap = _game->TapInputCom())
        tap->OnSkillTake([this](engine::Vector2 p) {
            if (_hammer) _hammer->OnHammerTapDesk(p);
            UpdateHammerSkillPropInfo();
        });
}

void StarHud::OnUseDiscolorProp() {
    bool fromBag = false;
    if (!BeginUseProp(protocol::PropId::Discolor, S_DiscolorSource, fromBag)) return;
    if (StarTapInput* tap = _game->TapInputCom())
        tap->OnSkillTake([this](engine::Vector2 p) {
            if (_discolor) _discolor->OnDiscolorTapDesk(p);
        });
    // A tap alone does not finish this prop, so the button is refreshed from the discolor part's
    // OnUsed callback instead of from the tap handler.
    if (_discolor) _discolor->OnUsed = [this] { UpdateDiscolorSkillPropInfo(); };
}

}  // namespace game
