#include "ui/ui_components.h"

#include "engine/prefab/component_registry.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "ui/common/ui_timer.h"
#include "ui/list/ui_list_view.h"
#include "ui/list/ui_list_view_item.h"
#include "ui/widget/ui_audio_cfg.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_curve_cfg.h"
#include "ui/widget/ui_curve_tween.h"
#include "ui/widget/ui_depth_ctr.h"
#include "ui/widget/ui_dyn_image.h"
#include "ui/widget/ui_event_listener.h"
#include "ui/widget/ui_http_image.h"
#include "ui/widget/ui_lc_text.h"
#include "ui/widget/ui_pop_up_ani.h"
#include "ui/widget/ui_tab_bar.h"
#include "ui/widget/ui_tab_item.h"
#include "ui/widget/ui_touch_scale.h"
#include "ui/wnd/ui_view.h"
#include "ui/wnd/ui_wnd.h"

namespace engine::prefab {

// {"Name": "Click", "Audio": "Common/Audio/Ef_Btn_Click"}
template <>
struct PrefabValue<ui::UIAudioPreset> {
    // Both keys must be present and hold strings; otherwise the read fails before out is touched,
    // so it is never left half filled. Empty strings are accepted and extra keys are ignored.
    static bool Read(const Json& j, ui::UIAudioPreset& out, PrefabReadContext&) {
        if (!j.is_object() || !j.contains("Name") || !j["Name"].is_string() || !j.contains("Audio") ||
            !j["Audio"].is_string())
            return false;
        out.Name = j["Name"].get<std::string>();
        out.Audio = j["Audio"].get<std::string>();
        return true;
    }
    // Writes the same two keys that Read demands, so a written preset can be read back, even one
    // with empty strings.
    static Json Write(const ui::UIAudioPreset& v, PrefabWriteContext&) {
        return Json{{"Name", v.Name}, {"Audio", v.Audio}};
    }
};

}  // namespace engine::prefab

namespace ui {

namespace {

// The element table of a window or a view reads exactly as the plain table's does.
template <class T>
void ElementsProp(engine::prefab::ComponentKindBuilder<T>& b) {
    const auto* plain = engine::prefab::ComponentRegistry::Instance().Find("UIViewLink");
    const engine::prefab::PropertyDesc* elements = plain ? plain->FindProperty("Elements") : nullptr;
    // Without the plain kind, or without its Elements property, T simply gets no Elements property
    // and nothing is reported here.
    if (elements == nullptr) return;
    // The two functions are copied into the lambdas, so later reads and writes don't depend on
    // where the registry keeps the descriptor.
    auto set = elements->Set;
    auto get = elements->Get;
    b.Raw(
        "Elements",
        [set](T& c, const engine::prefab::Json& j, engine::prefab::PrefabReadContext& ctx) {
            // The component is handed on as it is, so T must be a type the plain accessor accepts.
            // Its result is returned unchanged, so a failed read stays a failed read.
            return set(c, j, ctx);
        },
        [get](const T& c, engine::prefab::PrefabWriteContext& ctx) { return get(c, ctx); });
}

void RegisterWindows(engine::prefab::ComponentRegistry& reg) {
    // The builder is kept in a variable because ElementsProp adds to it first; the chain below
    // then goes on with the same kind.
    auto wnd = reg.Register<UIWnd>("UIWnd");
    ElementsProp(wnd);
    wnd.Field("ReferenceResolution", &UIWnd::ReferenceResolution)
        .Field("IsSingleton", &UIWnd::IsSingleton)
        .Field("IsModal", &UIWnd::IsModal)
        .Field("ShowPriority", &UIWnd::ShowPriority)
        .Field("GroupId", &UIWnd::GroupId)
        .Field("IsFullScreenBG", &UIWnd::IsFullScreenBG)
        .Field("IsDisableInput", &UIWnd::IsDisableInput)
        .Field("IsHideUnderForms", &UIWnd::IsHideUnderForms)
        .Field("IsAlwaysKeepVisible", &UIWnd::IsAlwaysKeepVisible)
        .Field("EnableAutoAdaptScreen", &UIWnd::EnableAutoAdaptScreen)
        .Field("FormPath", &UIWnd::FormPath);
    // A view takes Elements alone; the window settings above are not offered for it.
    auto view = reg.Register<UIView>("UIView");
    ElementsProp(view);
}

void RegisterButtons(engine::prefab::ComponentRegistry& reg) {
    reg.Register<UICurveCfg>("UICurveCfg").Field("CurveDatas", &UICurveCfg::CurveDatas);
    // The PrefabValue specialisation for UIAudioPreset has to stay above this line, because C++
    // wants it declared before its first use would instantiate the general template.
    reg.Register<UIAudioCfg>("UIAudioCfg").Field("AudioDatas", &UIAudioCfg::AudioDatas);
    // AudioPresetName and CustomAudioName can both be given whatever AudioType says; PlayAudio
    // picks one of them when it runs. Preset names are not checked here, and a sound preset that
    // isn't found gives silence.
    reg.Register<UIButton>("UIButton")
        .Field("PressCurveType", &UIButton::PressCurveType)
        .Field("PressPresetName", &UIButton::PressPresetName)
        .Field("PressCurve", &UIButton::PressCurve)
        .Field("AudioTrigger", &UIButton::AudioTrigger)
        .Field("AudioType", &UIButton::AudioType)
        .Field("AudioPresetName", &UIButton::AudioPresetName)
        .Field("CustomAudioName", &UIButton::CustomAudioName)
        .Field("IsAutoClickAction", &UIButton::IsAutoClickAction);
    reg.Register<UIEventListener>("UIEventListener")
        .Field("DragNext", &UIEventListener::DragNext)
        .Field("OnDownAudio", &UIEventListener::OnDownAudio)
        .Field("OnClickedAudio", &UIEventListener::OnClickedAudio)
        .Field("ApplyClickTween", &UIEventListener::ApplyClickTween);
    reg.Register<UICurveTween>("UICurveTween")
        .Field("ApplyButtonClickCurve", &UICurveTween::ApplyButtonClickCurve)
        .Field("Curve", &UICurveTween::_curve);
}

void RegisterLists(engine::prefab::ComponentRegistry& reg) {
    // Only settings are listed. The handlers are std::function members, so code has to assign
    // them. ElementAmount fills m_elementAmount, not the private _amount that GetElementAmount
    // returns.
    reg.Register<UIListView>("UIListView")
        .Field("ListType", &UIListView::m_listType)
        .Field("ForbidScroll", &UIListView::m_forbidScroll)
        .Field("UseOptimized", &UIListView::m_useOptimized)
        .Field("ElementAmount", &UIListView::m_elementAmount)
        .Field("ElementSpacing", &UIListView::m_elementSpacing)
        .Field("ElementLayoutOffset", &UIListView::m_elementLayoutOffset)
        .Field("AutoCenteredElements", &UIListView::m_autoCenteredElements)
        .Field("AutoAdjustScrollAreaSize", &UIListView::m_autoAdjustScrollAreaSize)
        .Field("ScrollRectAreaMaxSize", &UIListView::m_scrollRectAreaMaxSize)
        .Field("ZeroTipsObj", &UIListView::m_ZeroTipsObj)
        .Field("ExtraContent", &UIListView::m_extraContent)
        .Field("ScrollExternal", &UIListView::m_scrollExternal)
        .Field("AlwaysDispatchSelectedChangeEvent", &UIListView::m_alwaysDispatchSelectedChangeEvent)
        .Field("ShowIntoAni", &UIListView::m_showIntoAni)
        .Field("IntoAniType", &UIListView::m_intoAniType)
        .Field("IntoAniTime", &UIListView::m_intoAniTime)
        .Field("IntoAniCDTime", &UIListView::m_intoAniCDTime)
        .Field("IntoAniItemCount", &UIListView::m_intoAniItemCount)
        .Field("Speed", &UIListView::m_fSpeed);
    // InitItem copies ApplyClickSelTween into the listener once, so the flag counts only while
    // AutoAddUIEventScript is true and a later change has no effect there. An empty SelectedSprite
    // leaves the image's sprite and colour alone on selection.
    reg.Register<UIListViewItem>("UIListViewItem")
        .Field("BodyObj", &UIListViewItem::m_bodyObj)
        .Field("ApplyClickSelTween", &UIListViewItem::ApplyClickSelTween)
        .Field("AutoAddUIEventScript", &UIListViewItem::m_autoAddUIEventScript)
        .Field("SelectFrontObj", &UIListViewItem::m_selectFrontObj)
        .Field("SelectedSprite", &UIListViewItem::m_selectedSprite)
        .Field("TextObj", &UIListViewItem::m_textObj)
        .Field("SelectTextColor", &UIListViewItem::m_selectTextColor)
        .Field("UseSetActiveForDisplay", &UIListViewItem::m_useSetActiveForDisplay);
}

void RegisterWidgets(engine::prefab::ComponentRegistry& reg) {
    reg.Register<UITimer>("UITimer").Field("countDown", &UITimer::countDown);
    reg.Register<UIPopUpAni>("UIPopUpAni")
        .Field("PopAniType", &UIPopUpAni::PopAniType)
        .Field("ShowEaseType", &UIPopUpAni::ShowEaseType)
        .Field("Duration", &UIPopUpAni::Duration)
        .Field("InitScale", &UIPopUpAni::InitScale)
        .Field("OffSetX", &UIPopUpAni::OffSetX)
        .Field("OffSetY", &UIPopUpAni::OffSetY)
        .Field("Delay", &UIPopUpAni::Delay);
    reg.Register<UIDynImage>("UIDynImage")
        .Field("ImageAddr", &UIDynImage::ImageAddr)
        .Field("IsAsyncLoad", &UIDynImage::IsAsyncLoad)
        .Field("IsNativeSize", &UIDynImage::IsNativeSize)
        .Field("IsUsePlatSuffix", &UIDynImage::IsUsePlatSuffix);
    reg.Register<UIHttpImage>("UIHttpImage")
        .Field("ImageUrl", &UIHttpImage::ImageUrl)
        .Field("IsAsyncAssetLoad", &UIHttpImage::IsAsyncAssetLoad)
        .Field("IsCacheTexture", &UIHttpImage::IsCacheTexture)
        .Field("CachedTextureValidDays", &UIHttpImage::CachedTextureValidDays)
        .Field("LoadingCover", &UIHttpImage::LoadingCover)
        .Field("CachedNetAssetWidth", &UIHttpImage::CachedNetAssetWidth)
        .Field("CachedNetAssetHeight", &UIHttpImage::CachedNetAssetHeight)
        .Field("IsSetNativeSize", &UIHttpImage::IsSetNativeSize);
    reg.Register<UILcText>("UILcText")
        .Field("LcTextId", &UILcText::LcTextId)
        .Field("Text", &UILcText::UGUITextCom);
    reg.Register<UIDepthCtr>("UIDepthCtr")
        .Field("IsUI", &UIDepthCtr::IsUI)
        .Field("SortOffset", &UIDepthCtr::SortOffset);
    reg.Register<UITouchScale>("UITouchScale")
        .Field("target", &UITouchScale::target)
        .Field("changeScale", &UITouchScale::changeScale)
        .Field("animable", &UITouchScale::animable)
        .Field("canntRecovery", &UITouchScale::canntRecovery)
        .Field("baseScale", &UITouchScale::baseScale)
        .Field("downPlaySound", &UITouchScale::downPlaySound)
        .Field("playDefaultAudio", &UITouchScale::playDefaultAudio);
    reg.Register<UITabBar>("UITabBar")
        .Field("IsStaticMode", &UITabBar::IsStaticMode)
        .Field("IsAwaysDispatch", &UITabBar::IsAwaysDispatch)
        .Field("Template", &UITabBar::_templateObj);
    reg.Register<UITabItem>("UITabItem")
        .Field("NormalState", &UITabItem::_normalStateGo)
        .Field("SelState", &UITabItem::_selStateGo)
        .Field("NormalIcon", &UITabItem::_normalIconGo)
        .Field("SelectedIcon", &UITabItem::_selectedIconGo)
        .Field("SelectedBg", &UITabItem::_selectedBgImageCom)
        .Field("Text", &UITabItem::_uguiTextCom)
        .Field("NormalTextSize", &UITabItem::_normalTextSize)
        .Field("SelectedTextSize", &UITabItem::_selectedTextSize)
        .Field("NormalTextColor", &UITabItem::_normalTextColor)
        .Field("SelectedTextColor", &UITabItem::_selectedTextColor)
        .Field("ClickTag", &UITabItem::ClickTag);
}

}  // namespace

// The four groups can run in any order, as none looks up a kind that another registers.
// UIViewLink, which RegisterWindows looks up, is registered by none of them.
void RegisterUIComponents() {
    auto& reg = engine::prefab::ComponentRegistry::Instance();
    RegisterWindows(reg);
    RegisterButtons(reg);
    RegisterWidgets(reg);
    RegisterLists(reg);
}

}  // namespace ui
