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

template <class T, class B>
void GraphicProps(B& b) {
    b.template Property<Color>(
         "Color", [](const T& g) { return g.GetColor(); }, [](T& g, const Color& c) { g.SetColor(c); })
        .template Property<bool>(
            "RaycastTarget", [](const T& g) { return g.RaycastTarget; }, [](T& g, const bool& v) { g.RaycastTarget = v; });
}

}  // namespace

void RegisterRenderComponents() {
    auto& reg = prefab::ComponentRegistry::Instance();

    reg.Register<Camera>("Camera")
        .Field("Orthographic", &Camera::Orthographic)
        .Field("OrthographicSize", &Camera::OrthographicSize)
        .Field("FieldOfView", &Camera::FieldOfView)
        .Field("Depth", &Camera::Depth)
        .Field("CullingMask", &Camera::CullingMask)
        .Field("ClearFlags", &Camera::ClearFlags)
        .Field("BackgroundColor", &Camera::BackgroundColor);

    reg.Register<SpriteRenderer>("SpriteRenderer")
        .Property<std::string>(
            "Sprite", [](const SpriteRenderer& s) { return s.SpriteKey(); },
            [](SpriteRenderer& s, const std::string& k) { s.SetSpriteKey(k); })
        .Property<Color>(
            "Color", [](const SpriteRenderer& s) { return s.GetColor(); },
            [](SpriteRenderer& s, const Color& c) { s.SetColor(c); })
        .Field("SortingOrder", &SpriteRenderer::SortingOrder)
        .Field("Layer", &SpriteRenderer::Layer)
        .Field("MaskInteraction", &SpriteRenderer::MaskInteraction)
        .Field("FlipX", &SpriteRenderer::FlipX)
        .Field("FlipY", &SpriteRenderer::FlipY)
        .Field("DrawMode", &SpriteRenderer::DrawMode)
        .Field("Size", &SpriteRenderer::Size);

    reg.Register<SpriteMask>("SpriteMask")
        .Property<std::string>(
            "Sprite", [](const SpriteMask& s) { return s.SpriteKey(); },
            [](SpriteMask& s, const std::string& k) { s.SetSpriteKey(k); })
        .Field("AlphaCutoff", &SpriteMask::AlphaCutoff)
        .Field("Layer", &SpriteMask::Layer);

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

    reg.Register<GraphicRaycaster>("GraphicRaycaster");

    reg.Register<CanvasGroup>("CanvasGroup")
        .Field("Alpha", &CanvasGroup::Alpha)
        .Field("Interactable", &CanvasGroup::Interactable)
        .Field("BlocksRaycasts", &CanvasGroup::BlocksRaycasts)
        .Field("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups);

    reg.Register<RectMask2D>("RectMask2D");
    reg.Register<Mask>("Mask").Field("ShowMaskGraphic", &Mask::ShowMaskGraphic);

    auto image = reg.Register<Image>("Image");
    image.Property<std::string>(
        "Sprite", [](const Image& i) { return i.SpriteKey(); }, [](Image& i, const std::string& k) { i.SetSpriteKey(k); });
    GraphicProps<Image>(image);
    image.Field("Type", &Image::Type)
        .Field("FillMethod", &Image::Method)
        .Field("FillAmount", &Image::FillAmount)
        .Field("FillOrigin", &Image::FillOrigin)
        .Field("FillClockwise", &Image::FillClockwise)
        .Field("PreserveAspect", &Image::PreserveAspect)
        .Field("GrayAmount", &Image::GrayAmount);

    auto text = reg.Register<Text>("Text");
    text.Property<std::string>(
        "Text", [](const Text& t) { return t.GetText(); }, [](Text& t, const std::string& s) { t.SetText(s); });
    GraphicProps<Text>(text);
    text.Field("FontSize", &Text::FontSize)
        .Field("FontStyle", &Text::Style)
        .Field("Alignment", &Text::Alignment)
        .Field("SupportRichText", &Text::SupportRichText)
        .Field("LineSpacing", &Text::LineSpacing)
        .Field("HorizontalOverflow", &Text::HorizontalOverflow);

    reg.Register<TextGradient>("TextGradient").Field("Top", &TextGradient::Top).Field("Bottom", &TextGradient::Bottom);

    reg.Register<Outline>("Outline")
        .Field("EffectColor", &Outline::EffectColor)
        .Field("EffectDistance", &Outline::EffectDistance);
}

}  // namespace engine
