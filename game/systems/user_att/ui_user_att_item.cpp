#include "game/systems/user_att/ui_user_att_item.h"

#include "engine/prefab/prefab_link.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_att_data.h"
#include "game/systems/user_att/ui_user_att_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"
#include "ui/common/ui_common.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_dyn_image.h"

namespace game {

namespace {

UserAttData* AttData() {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data != nullptr ? data->UserAttData.get() : nullptr;
}

// A missing bag counts as owning 0, so a cost above 0 then reads as short.
int OwnCnt(int propId) {
    DataMgr* data = DataMgr::IsValidate() ? DataMgr::GetInstance() : nullptr;
    return data != nullptr && data->BagData != nullptr ? data->BagData->GetOwnCnt(propId) : 0;
}

void Show(engine::Component* c, bool shown) {
    if (c != nullptr) c->GetGameObject()->SetActive(shown);
}

}  // namespace

void UIUserAttItem::Init(int colorId, engine::PrefabLink* panel) {
    // Binding again starts from nothing: a running animation stops and the former button loses its
    // handler. With a null panel the item then stays unbound, its widget pointers all null.
    UnInit();
    if (panel == nullptr) return;
    _bindedColorId = colorId;
    _uiCurLvText = panel->Get<engine::Text>(ElemCurLv);
    _uiCurAttText = panel->Get<engine::Text>(ElemCurAtt);
    _uiLvAddText = panel->Get<engine::Text>(ElemLvAdd);
    _uiOwnInfoText = panel->Get<engine::Text>(ElemOwnInfo);
    _uiNeedPropDynImage = panel->Get<ui::UIDynImage>(ElemNeedPropIcon);
    _uiUpNeedCntText = panel->Get<engine::Text>(ElemUpNeedCnt);
    _uiUpLvBtnButton = panel->Get<ui::UIButton>(ElemUpLvBtn);
    _uiMagicRectTransform = panel->GetCacheGameObject(ElemMagic);
    if (_uiUpLvBtnButton != nullptr) {
        _uiUpLvBtnButton->IsAutoClickAction = false;
        // The handler holds this, so it must be cleared before the item is gone; UnInit does that,
        // and the destructor calls it.
        _uiUpLvBtnButton->onClick = {[this] { OnUpLvClick(); }};
    }
    RefreshShow();
}

void UIUserAttItem::RefreshShow() {
    Show(_uiLvAddText, false);
    const UserAttData* att = AttData();
    if (att == nullptr) return;
    if (_uiCurLvText) _uiCurLvText->SetText("Lv." + std::to_string(att->GetAttLv(_bindedColorId)));
    if (_uiCurAttText) _uiCurAttText->SetText(std::to_string(att->GetAttValue(_bindedColorId)));

    const std::optional<std::vector<PropItem>> cost = att->GetUpNeed(_bindedColorId);
    // No value and an empty list both mean that no upgrade is on offer: the widgets switched below
    // are hidden and the cost is not read.
    const bool offered = cost.has_value() && !cost->empty();
    Show(_uiUpLvBtnButton, offered);
    Show(_uiNeedPropDynImage, offered);
    Show(_uiOwnInfoText, offered);
    if (_uiMagicRectTransform) _uiMagicRectTransform->SetActive(offered);
    if (!offered) return;
    for (const PropItem& need : *cost) {
        // The cost is split over two displays: an entry that is no material sets the count and the
        // icon, a material sets the owned/needed text. With several entries of one kind the last
        // one stays visible.
        if (!protocol::PropId::IsMaterial(need.PropId)) {
            if (_uiUpNeedCntText) _uiUpNeedCntText->SetText(std::to_string(need.Num));
            if (_uiNeedPropDynImage)
                _uiNeedPropDynImage->SetImageAddr("DynIcon/" + std::to_string(need.PropId));
        } else if (_uiOwnInfoText) {
            const int own = OwnCnt(need.PropId);
            // Owning exactly enough is not short: 5 of 5 takes kColorEnough, while 4 of 5 takes
            // kColorShort and ends in "4</color>/5", which colours the owned number alone.
            _uiOwnInfoText->SetText(std::string(own < need.Num ? kColorShort : kColorEnough) +
                                    std::to_string(own) + "</color>/" + std::to_string(need.Num));
        }
    }
}

void UIUserAttItem::StopLvUp() {
    if (!_lvUpSequence.IsActive()) return;
    _lvUpSequence.Kill();
    // Stopped half-way, the "+n" goes back to where it rests: the next rise starts from there.
    if (_uiLvAddText != nullptr) {
        engine::Transform* tf = _uiLvAddText->GetGameObject()->GetTransform();
        tf->SetLocalPosition(_lvAddHome);
        tf->SetLocalScale({1, 1, 1});
    }
}

void UIUserAttItem::UnInit() {
    StopLvUp();
    if (_uiUpLvBtnButton != nullptr) _uiUpLvBtnButton->onClick.clear();
    _uiCurLvText = _uiCurAttText = _uiLvAddText = _uiOwnInfoText = _uiUpNeedCntText = nullptr;
    _uiNeedPropDynImage = nullptr;
    _uiUpLvBtnButton = nullptr;
    _uiMagicRectTransform = nullptr;
}

void UIUserAttItem::OnUpLvClick() {
    const UserAttData* att = AttData();
    if (att == nullptr) return;
    const std::optional<std::vector<PropItem>> cost = att->GetUpNeed(_bindedColorId);
    if (!cost.has_value()) return;
    // Each entry must be covered, material or not; the first short one shows the bubble and
    // nothing is sent.
    for (const PropItem& need : *cost) {
        if (OwnCnt(need.PropId) < need.Num) {
            if (ui::UICommon::IsValidate())
                ui::UICommon::GetInstance()->ShowBubble(localize::LocalizeMgr::Text(kTextShortage));
            return;
        }
    }
    if (PopUp != nullptr) PopUp->SendAction("DoUpAtt", _bindedColorId);
}

void UIUserAttItem::OnLvUp(const UserAttLvUpTable& result) {
    if (_uiLvAddText == nullptr) {
        RefreshShow();
        return;
    }
    auto value = [&](const char* key) {
        auto it = result.find(key);
        return it != result.end() ? it->second : 0;
    };
    engine::GameObject* go = _uiLvAddText->GetGameObject();
    _uiLvAddText->SetText("+" + std::to_string(value("NewAtt") - value("OldAtt")));
    go->SetActive(true);
    StopLvUp();
    engine::Tweens::Kill(go);
    const engine::Vector3 home = go->GetTransform()->LocalPosition();
    _lvAddHome = home;
    engine::Color c = _uiLvAddText->GetColor();
    c.a = 0;
    _uiLvAddText->SetColor(c);

    // The "+n" rises 20 units while it fades in, waits, then rises to 50 while it fades out,
    // both heights measured from where it rests.
    engine::Text* text = _uiLvAddText;
    auto getColor = [text] { return text->GetColor(); };
    auto setColor = [text](engine::Color col) { text->SetColor(col); };
    _lvUpSequence = engine::Tweens::Sequence();
    _lvUpSequence.Append(engine::Tweens::Scale(go, 2.0f, 0.2f));
    _lvUpSequence.Append(engine::Tweens::LocalMoveY(go, home.y + 20, 0.5f));
    _lvUpSequence.Join(engine::Tweens::Fade(getColor, setColor, 1.0f, 0.5f));
    _lvUpSequence.AppendInterval(0.5f);
    _lvUpSequence.Append(engine::Tweens::LocalMoveY(go, home.y + 50, 0.5f));
    _lvUpSequence.Join(engine::Tweens::Fade(getColor, setColor, 0.0f, 0.5f));
    _lvUpSequence.OnComplete([this, go, home] {
        go->GetTransform()->SetLocalPosition(home);
        go->GetTransform()->SetLocalScale({1, 1, 1});
        RefreshShow();
    });
}

}  // namespace game
