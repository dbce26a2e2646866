#pragma once
// One colour's panel of the upgrade window (a plain object, not a window): level, attack, the
// next level's cost against the bag, the upgrade button and the "+n" that floats up after an
// upgrade.

#include <map>
#include <string>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class GameObject;
class PrefabLink;
class Text;
}  // namespace engine
namespace ui {
class UIButton;
class UIDynImage;
}  // namespace ui

namespace game {

class UIUserAttPopUp;

// The window update "OnUpAttLvBack": "ColorId", "OldLv", "NewLv", "OldAtt", "NewAtt".
using UserAttLvUpTable = std::map<std::string, int>;

class UIUserAttItem {
public:
    // The panel's elements, in its template's order.
    enum Element : int {
        ElemCurLv = 0,
        ElemCurAtt,
        ElemLvAdd,
        ElemOwnInfo,
        ElemNeedPropIcon,
        ElemUpNeedCnt,
        ElemUpLvBtn,
        ElemMagic,
        ElemCount
    };
    static constexpr const char* kColorShort = "<color=#FF1D62FF>";
    static constexpr const char* kColorEnough = "<color=#3EFF03FF>";
    // "道具不足": the bag lacks part of the cost.
    static constexpr const char* kTextShortage = "10709";

    UIUserAttPopUp* PopUp = nullptr;

    ~UIUserAttItem() { UnInit(); }

    void Init(int colorId, engine::PrefabLink* panel);
    void RefreshShow();
    void UnInit();
    void OnUpLvClick();
    void OnLvUp(const UserAttLvUpTable& result);

    int ColorId() const { return _bindedColorId; }
    bool IsAnimating() const { return _lvUpSequence.IsActive(); }

private:
    // Ends a running upgrade animation with the "+n" back at rest.
    void StopLvUp();

    int _bindedColorId = 0;
    engine::Text* _uiCurLvText = nullptr;
    engine::Text* _uiCurAttText = nullptr;
    engine::Text* _uiLvAddText = nullptr;
    engine::Text* _uiOwnInfoText = nullptr;
    ui::UIDynImage* _uiNeedPropDynImage = nullptr;
    engine::Text* _uiUpNeedCntText = nullptr;
    ui::UIButton* _uiUpLvBtnButton = nullptr;
    engine::GameObject* _uiMagicRectTransform = nullptr;
    engine::TweenHandle _lvUpSequence;
    engine::Vector3 _lvAddHome;
};

}  // namespace game
