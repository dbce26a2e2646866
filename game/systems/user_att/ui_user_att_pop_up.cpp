/*
 * Builds an item for each colour, slides its panel in, and links the items with the system that
 * owns the window. A click travels from an item through SendAction to that system; the result
 * returns through OnUpdateUI, which finds the item by its colour. The bag event refreshes only the
 * coin and heart counts. OnInitialize and OnUninitialize are a pair: the second undoes the
 * subscription and the items of the first.
 */
#include "game/systems/user_att/ui_user_att_pop_up.h"

#include <array>

#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "game/event_args.h"
#include "game/systems/user_att/ui_user_att_item.h"

namespace game {

namespace {
// When each colour's panel starts sliding in, in seconds.
constexpr std::array<float, UIUserAttPopUp::kColorCount> kEntryDelay = {0.4f, 0.2f, 0.8f, 0.6f, 0.0f};
// Colour 5 starts at once and colour 3 last, at 0.8 s, so the whole entrance is over after 1.3 s.
constexpr float kEntryTime = 0.5f;
}  // namespace

// Constructor and destructor are defined here because the header only declares UIUserAttItem, and
// the map's unique_ptr needs the full type to delete one.
UIUserAttPopUp::UIUserAttPopUp() = default;
UIUserAttPopUp::~UIUserAttPopUp() = default;

void UIUserAttPopUp::OnResourceLoaded() {
    _uiCoinNumText = GetComponent<engine::Text>(ElemCoinNum);
    _uiHeartNumText = GetComponent<engine::Text>(ElemHeartNum);
}

void UIUserAttPopUp::OnInitialize(const std::any&) {
    // The flag keeps a repeated call from adding the handler twice.
    if (!_subscribed && fw::EventMgr::IsValidate()) {
        fw::EventMgr::GetInstance()->AddEventHandler(
            EventId::BagChanged, fw::EventHandler::Of<&UIUserAttPopUp::OnBagChangedEvent>(this));
        _subscribed = true;
    }
    RefreshOwn();
    for (int color = 1; color <= kColorCount; ++color) {
        // Colours count from 1 and elements from 0: colour 1 is element 0, colour 5 is element 4,
        // just before ElemCoinNum.
        auto* panel = GetComponent<engine::PrefabLink>(ElemC1 + color - 1);
        auto item = std::make_unique<UIUserAttItem>();
        item->PopUp = this;
        item->Init(color, panel);
        if (panel != nullptr) {
            engine::GameObject* go = panel->GetGameObject();
            engine::Tweens::Kill(go);
            // Only the end of the slide is set, local x 0; the start is wherever the panel stands
            // now.
            engine::Tweens::LocalMoveX(go, 0, kEntryTime)
                .SetEase(engine::Ease::OutBack)
                .SetDelay(kEntryDelay[static_cast<size_t>(color - 1)]);
        }
        _itemDic[color] = std::move(item);
    }
}

void UIUserAttPopUp::OnUninitialize() {
    if (_subscribed && fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::BagChanged, fw::EventHandler::Of<&UIUserAttPopUp::OnBagChangedEvent>(this));
    _subscribed = false;
    // Unbinding clears the button handlers and animations that point at the items before these are
    // deleted.
    for (auto& [color, item] : _itemDic) item->UnInit();
    _itemDic.clear();
}

void UIUserAttPopUp::RefreshOwn() {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    if (data == nullptr || data->Me == nullptr) return;
    if (_uiCoinNumText) _uiCoinNumText->SetText(std::to_string(data->Me->GetCoinNum()));
    if (_uiHeartNumText) _uiHeartNumText->SetText(std::to_string(data->Me->GetHeartNum()));
}

void UIUserAttPopUp::OnBagChangedEvent(const fw::EventArg*) { RefreshOwn(); }

void UIUserAttPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "Close") SendAction("Close");
}

void UIUserAttPopUp::OnUpdateUI(const std::string& id, const std::any& param) {
    if (id != "OnUpAttLvBack") return;
    // The pointer form of any_cast gives null instead of throwing, so a parameter of another type
    // is ignored. The sender has to pass exactly a UserAttLvUpTable.
    const auto* result = std::any_cast<UserAttLvUpTable>(&param);
    if (result == nullptr) return;
    auto color = result->find("ColorId");
    if (color == result->end()) return;
    if (UIUserAttItem* item = Item(color->second)) item->OnLvUp(*result);
}

UIUserAttItem* UIUserAttPopUp::Item(int colorId) const {
    auto it = _itemDic.find(colorId);
    return it != _itemDic.end() ? it->second.get() : nullptr;
}

}  // namespace game
