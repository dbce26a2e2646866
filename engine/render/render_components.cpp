/*
 * Describes the drawing components to the prefab loader. Each Register call names a component kind
 * and chains the properties a prefab may set on it, either as a direct member pointer or as a
 * getter and setter pair. The small templates at the top hold the properties that several kinds
 * share, so those keep one name and one behaviour. The strings are the names prefab files use, so
 * renaming a C++ member leaves files working while changing a string does not.
 */
#include "engine/render/render_components.h"

#include "engine/prefab/component_registry.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_group.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/graphic_raycaster.h"
#include "engine/render/image.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"

namespace engine {

namespace {

// "Sprite": the art library key the component draws (or masks) with.
template <class T>
prefab::ComponentKindBuilder<T>& SpriteProp(prefab::ComponentKindBuilder<T>& b) {
    // Goes through the accessors because the key is not exposed as a plain member. The word
    // template is required here since b's type depends on T.
    return b.template Property<std::string>(
        "Sprite", [](const T& c) { return c.SpriteKey(); },
        [](T& c, const std::string& k) { c.SetSpriteKey(k); });
}

template <class T>
prefab::ComponentKindBuilder<T>& ColorProp(prefab::ComponentKindBuilder<T>& b) {
    // The setter is used rather than a member pointer, so a colour from a prefab takes the same
    // path as one set in code.
    return b.template Property<Color>(
        "Color", [](const T& c) { return c.GetColor(); }, [](T& c, const Color& v) { c.SetColor(v); });
}

template <class T>
prefab::ComponentKindBuilder<T>& GraphicProps(prefab::ComponentKindBuilder<T>& b) {
    // Builds on ColorProp, so a kind passed here must not register Color a second time.
    return ColorProp(b).template Property<bool>(
        "RaycastTarget", [](const T& g) { return g.RaycastTarget; },
        [](T& g, const bool& v) { g.RaycastTarget = v; });
}

}  // namespace

void RegisterRenderComponents() {
    auto& reg = prefab::ComponentRegistry::Instance();

    // Plain members need no accessor, so a member pointer is enough for both reading and writing.
    reg.Register<Camera>("Camera")
        .Field("Orthographic", &Camera::Orthographic)
        .Field("OrthographicSize", &Camera::OrthographicSize)
        .Field("FieldOfView", &Camera::FieldOfView)
        .Field("Depth", &Camera::Depth)
        .Field("CullingMask", &Camera::CullingMask)
        .Field("ClearFlags", &Camera::ClearFlags)
        .Field("BackgroundColor", &Camera::BackgroundColor);

    // Kept in a named variable because the helpers take the builder by non-const reference, which
    // a temporary cannot bind to.
    auto sprite = reg.Register<SpriteRenderer>("SpriteRenderer");
    ColorProp(SpriteProp(sprite))
        .Field("SortingOrder", &SpriteRenderer::SortingOrder)
        .Field("Layer", &SpriteRenderer::Layer)
        .Field("MaskInteraction", &SpriteRenderer::MaskInteraction)
        .Field("FlipX", &SpriteRenderer::FlipX)
        .Field("FlipY", &SpriteRenderer::FlipY)
        .Field("DrawMode", &SpriteRenderer::DrawMode)
        .Field("Size", &SpriteRenderer::Size);

    auto mask = reg.Register<SpriteMask>("SpriteMask");
    SpriteProp(mask).Field("AlphaCutoff", &SpriteMask::AlphaCutoff).Field("Layer", &SpriteMask::Layer);

    // The prefab name and the member differ here: RenderMode fills Canvas::Mode.
    reg.Register<Canvas>("Canvas")
        .Field("RenderMode", &Canvas::Mode)
        .Field("WorldCamera", &Canvas::WorldCamera)
        .Field("SortingOrder", &Canvas::SortingOrder)
        .Field("OverrideSorting", &Canvas::OverrideSorting)
        .Field("PlaneDistance", &Canvas::PlaneDistance);

    reg.Register<CanvasScaler>("CanvasScaler")
        .Field("UiScaleMode", &CanvasScaler::UiScaleMode)
        .Field("ReferenceResolution", &CanvasScaler::ReferenceResolution)
        .Field("ScreenMatchMode", &CanvasScaler::MatchMode)
        .Field("MatchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight)
        .Field("ScaleFactor", &CanvasScaler::ScaleFactor);

    // Has no properties, but must still be registered so that a prefab can name it.
    reg.Register<GraphicRaycaster>("GraphicRaycaster");

    reg.Register<CanvasGroup>("CanvasGroup")
        .Field("Alpha", &CanvasGroup::Alpha)
        .Field("Interactable", &CanvasGroup::Interactable)
        .Field("BlocksRaycasts", &CanvasGroup::BlocksRaycasts)
        .Field("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups);

    reg.Register<RectMask2D>("RectMask2D");
    reg.Register<Mask>("Mask").Field("ShowMaskGraphic", &Mask::ShowMaskGraphic);

    auto image = reg.Register<Image>("Image");
    // SpriteProp runs first, then GraphicProps adds Color and RaycastTarget, and the chain goes on
    // with the image's own members.
    GraphicProps(SpriteProp(image))
        .Field("Type", &Image::Type)
        .Field("FillMethod", &Image::Method)
        .Field("FillAmount", &Image::FillAmount)
        .Field("FillOrigin", &Image::FillOrigin)
        .Field("FillClockwise", &Image::FillClockwise)
        .Field("PreserveAspect", &Image::PreserveAspect)
        .Field("GrayAmount", &Image::GrayAmount);

    auto text = reg.Register<Text>("Text");
    // Text content goes through SetText, unlike the plain layout members below.
    text.Property<std::string>(
        "Text", [](const Text& t) { return t.GetText(); },
        [](Text& t, const std::string& s) { t.SetText(s); });
    // The same builder is used again, so these properties join the Text property added above.
    GraphicProps(text)
        .Field("FontSize", &Text::FontSize)
        .Field("FontStyle", &Text::Style)
        .Field("Alignment", &Text::Alignment)
        .Field("SupportRichText", &Text::SupportRichText)
        .Field("LineSpacing", &Text::LineSpacing)
        .Field("HorizontalOverflow", &Text::HorizontalOverflow);

    reg.Register<TextGradient>("TextGradient")
        .Field("Top", &TextGradient::Top)
        .Field("Bottom", &TextGradient::Bottom);

    reg.Register<Outline>("Outline")
        .Field("EffectColor", &Outline::EffectColor)
        .Field("EffectDistance", &Outline::EffectDistance);
}

}  // namespace engine
